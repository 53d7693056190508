// A growable block of memory that the framework writes a dragged file's
// contents into, for the pasteboard to copy when a receiver asks for them.
// Write, Seek and Tell may come from any thread; each takes the lock once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "include/cef_stream.h"

namespace client {

class BytesWriteHandler : public CefWriteHandler {
 public:
  // `grow` is both the first capacity and the least the block grows by.
  explicit BytesWriteHandler(size_t grow);
  ~BytesWriteHandler() override;
  BytesWriteHandler(const BytesWriteHandler&) = delete;
  BytesWriteHandler& operator=(const BytesWriteHandler&) = delete;

  // Answers 0 and changes nothing when the block cannot hold the bytes.
  size_t Write(const void* ptr, size_t size, size_t n) override;
  // Keeps the position within the block; from the end (SEEK_END) only
  // backwards, from the last byte written.
  int Seek(int64_t offset, int whence) override;
  int64_t Tell() override;
  int Flush() override { return 0; }
  bool MayBlock() override { return false; }

  // Read once the framework has written: the bytes and how far they reach
  // (the furthest byte ever written, wherever the position is now).
  void* Data() { return buffer_; }
  int64_t WrittenSize() const;

 private:
  size_t grow_size_;
  void* buffer_;
  int64_t capacity_;
  int64_t position_ = 0;
  int64_t written_ = 0;
  mutable std::mutex lock_;

  IMPLEMENT_REFCOUNTING(BytesWriteHandler);
};

}  // namespace client
