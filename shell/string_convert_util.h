// Conversions between UTF-32 wide strings and UTF-8 byte strings. Both stop
// at a NUL; an invalid sequence becomes U+FFFD and the conversion goes on.
// Neither touches the process locale.
#pragma once

#include <string>

std::string ws2s(const std::wstring& wide);
std::wstring s2ws(const std::string& bytes);
