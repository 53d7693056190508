#pragma once

#include <map>
#include <string>

#include "include/cef_load_handler.h"

namespace cef_engine {

// What a load produced: a response, or the network error that stopped it.
struct LoadResult {
  cef_errorcode_t error = ERR_NONE;
  int status = 0;
  std::string status_text;
  std::string mime_type;
  // As the server or the handler gave them, Content-Type included.
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::string url;
};

const char* ErrorText(cef_errorcode_t error);

}  // namespace cef_engine
