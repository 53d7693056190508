#pragma once

#include <string>

#include "include/cef_load_handler.h"

namespace cef_engine {

// What a load produced: a response, or the network error that stopped it.
struct LoadResult {
  cef_errorcode_t error = ERR_NONE;
  int status = 0;
  std::string mime_type;
  std::string body;
  // After redirects.
  std::string url;
};

const char* ErrorText(cef_errorcode_t error);

}  // namespace cef_engine
