#include "shell/crash/decimal_text.h"

DecimalText::DecimalText(long value) {
  // Works on the negative side, which holds every long.
  const bool negative = value < 0;
  long rest = negative ? value : -value;
  do {
    digits_[--start_] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative)
    digits_[--start_] = '-';
}
