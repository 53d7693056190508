#include "osr/bytes_write_handler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace client {

BytesWriteHandler::BytesWriteHandler(size_t grow)
    : grow_size_(grow), buffer_(std::malloc(std::max<size_t>(grow, 1))), capacity_(buffer_ ? grow : 0) {}

BytesWriteHandler::~BytesWriteHandler() { std::free(buffer_); }

size_t BytesWriteHandler::Write(const void* ptr, size_t size, size_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  if (size != 0 && n > std::numeric_limits<size_t>::max() / size)
    return 0;
  const size_t bytes = size * n;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const size_t step = std::max(grow_size_, bytes);
  if (step > static_cast<uint64_t>(kMax - capacity_))
    return 0;
  // Filling the block exactly grows it too, so there is always room past
  // the last byte.
  if (position_ + static_cast<int64_t>(bytes) >= capacity_) {
    const int64_t grown = capacity_ + static_cast<int64_t>(step);
    if (static_cast<uint64_t>(grown) > std::numeric_limits<size_t>::max())
      return 0;
    void* block = std::realloc(buffer_, static_cast<size_t>(grown));
    if (!block)
      return 0;
    buffer_ = block;
    capacity_ = grown;
  }
  char* const base = static_cast<char*>(buffer_);
  // A seek past the end leaves a gap that reads as zeros, as in a file.
  if (position_ > written_)
    std::memset(base + written_, 0, static_cast<size_t>(position_ - written_));
  if (bytes)
    std::memcpy(base + position_, ptr, bytes);
  position_ += static_cast<int64_t>(bytes);
  written_ = std::max(written_, position_);
  return n;
}

int BytesWriteHandler::Seek(int64_t offset, int whence) {
  std::lock_guard<std::mutex> hold(lock_);
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = position_;
      break;
    case SEEK_END:
      if (offset > 0)
        return -1;
      base = written_;
      break;
    default:
      return -1;
  }
  // base and capacity_ are within 0..capacity_, so neither test overflows.
  if (offset < -base || offset > capacity_ - base)
    return -1;
  position_ = base + offset;
  return 0;
}

int64_t BytesWriteHandler::Tell() {
  std::lock_guard<std::mutex> hold(lock_);
  return position_;
}

int64_t BytesWriteHandler::WrittenSize() const {
  std::lock_guard<std::mutex> hold(lock_);
  return written_;
}

}  // namespace client
