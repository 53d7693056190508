/*
 * Fills the caller's buffer from the front and cuts what passes its end; digits are built on the
 * stack first, so nothing here allocates.
 */
#include "shell/crash/signal_safe_text.h"

#include <cstring>

void SignalSafeText::Append(const char* data, size_t size) {
  const size_t room = capacity_ - size_;
  const size_t copied = size < room ? size : room;
  std::memcpy(buffer_ + size_, data, copied);
  size_ += copied;
}

void SignalSafeText::AppendDecimal(long value) {
  char digits[24];
  size_t at = sizeof(digits);
  // Works on the negative side, which holds every long.
  const bool negative = value < 0;
  long rest = negative ? value : -value;
  do {
    // With rest at -42, rest % 10 is -2, so '0' + 2 stores '2'.
    digits[--at] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative)
    digits[--at] = '-';
  Append(digits + at, sizeof(digits) - at);
}
