// The application object of every sub-process but renderers: the shared base
// alone (its custom scheme), with the framework's defaults for the rest.
#pragma once

#include "shell/client_app.h"

namespace client {

class ClientAppOther : public ClientApp {
 public:
  ClientAppOther() = default;

 private:
  IMPLEMENT_REFCOUNTING(ClientAppOther);
};

}  // namespace client
