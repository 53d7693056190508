// One network print job.
#pragma once

#include <string>

#include "services/printjob/print_job.h"

namespace client {
namespace NetPrint {

struct PrintTask : PrintJob {
  // Bytes read back when the job wants the printer's reply.
  int replyLength = 1;
  // The printer address as the order gave it.
  std::string ip;
};

}  // namespace NetPrint
}  // namespace client
