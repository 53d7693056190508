// Text built in a buffer the caller owns, with nothing but plain copies: safe
// inside a signal handler. What does not fit is dropped.
#pragma once

#include <cstddef>
#include <string>

class SignalSafeText {
 public:
  SignalSafeText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void Append(const char* data, size_t size);
  void Append(const std::string& text) { Append(text.data(), text.size()); }
  void AppendDecimal(long value);

  const char* data() const { return buffer_; }
  size_t size() const { return size_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t size_ = 0;
};
