// The client handler of windowed browsers.
#pragma once

#include "shell/client_handler.h"

namespace client {

class ClientHandlerStd : public ClientHandler {
 public:
  ClientHandlerStd(Delegate* delegate, const std::string& start_url) : ClientHandler(delegate, false, start_url) {}

 private:
  IMPLEMENT_REFCOUNTING(ClientHandlerStd);
};

}  // namespace client
