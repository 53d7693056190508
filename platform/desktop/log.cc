/*
 * Sends a message to syslog and standard error, passed as a "%s" argument so that percent signs in
 * it stay literal.
 */
#include "platform/desktop/log.h"

#include <syslog.h>

#include <cstdio>

namespace platform::desktop {

void Log(const std::string& message) {
  syslog(LOG_NOTICE, "%s", message.c_str());
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace platform::desktop
