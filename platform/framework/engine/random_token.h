#pragma once

#include <string>

namespace cef_engine {

// 128 random bits as 32 hexadecimal digits.
std::string RandomToken();

}  // namespace cef_engine
