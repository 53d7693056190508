// The URL filter of the test origin: test URLs without a file extension are
// served as ".html" files.
#pragma once

#include <string>

namespace client {
namespace test_runner {

// The origin of the test pages.
extern const char kTestOrigin[];

// "http://tests/name?query" becomes "http://tests/name.html?query"; URLs of
// other origins and names holding a "." stay as they are.
std::string RequestUrlFilter(const std::string& url);

}  // namespace test_runner
}  // namespace client
