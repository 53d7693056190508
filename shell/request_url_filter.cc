#include "shell/request_url_filter.h"

namespace client {
namespace test_runner {

const char kTestOrigin[] = "http://tests/";

std::string RequestUrlFilter(const std::string& url) {
  if (url.compare(0, sizeof(kTestOrigin) - 1, kTestOrigin) != 0)
    return url;
  // The suffix starts at the first "?", even inside a fragment.
  size_t suffix = url.find('?');
  if (suffix == std::string::npos)
    suffix = url.find('#');
  const std::string base = url.substr(0, suffix);
  const size_t slash = base.rfind('/');
  if (slash == std::string::npos || base.find('.', slash) != std::string::npos)
    return url;
  return base + ".html" + (suffix == std::string::npos ? std::string() : url.substr(suffix));
}

}  // namespace test_runner
}  // namespace client
