#pragma once

#include "shell/client_handler.h"

namespace client {

// The client handler of a windowed browser.
class ClientHandlerStd : public ClientHandler {
 public:
  ClientHandlerStd(ClientHandler::Delegate* delegate, const std::string& start_url)
      : ClientHandler(delegate, false, start_url) {}

 private:
  IMPLEMENT_REFCOUNTING(ClientHandlerStd);
};

}  // namespace client
