// One USB print job.
#pragma once

#include <string>

#include "services/printjob/print_job.h"

namespace client {
namespace Print {

struct PrintTask : PrintJob {
  // The device's vendor and product ids as the order gave them, in decimal.
  std::string vid;
  std::string pid;
};

}  // namespace Print
}  // namespace client
