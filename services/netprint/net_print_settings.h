// The port and waits of network printing; tests shorten them.
#pragma once

#include <chrono>

namespace client {
namespace NetPrint {

struct NetPrintSettings {
  int port = 9100;
  // How long a connection may take to be made.
  std::chrono::milliseconds connect_wait{3000};
  // How long the printer may take to answer the status probe.
  std::chrono::milliseconds probe_wait{1000};
  // How long the printer may take to send the reply a job asks for.
  std::chrono::milliseconds reply_wait{1000};
  // How long a printer may go on taking no bytes of a job (its buffer full,
  // its paper out) before the job is given up.
  std::chrono::milliseconds send_progress_wait{10000};
};

}  // namespace NetPrint
}  // namespace client
