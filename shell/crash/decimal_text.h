// A number written out in decimal without allocating: safe inside a signal
// handler.
#pragma once

#include <cstddef>
#include <string_view>

class DecimalText {
 public:
  explicit DecimalText(long value);
  std::string_view view() const { return std::string_view(digits_ + start_, sizeof(digits_) - start_); }

 private:
  char digits_[24];
  size_t start_ = sizeof(digits_);
};
