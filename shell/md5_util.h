#pragma once

#include <string>

// The MD5 digest of a regular file as 32 upper-case hexadecimal digits; empty
// when the file cannot be read or is not a regular file.
std::string getFileMd5(std::string path);
