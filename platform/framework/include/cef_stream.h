// Byte streams: readers over memory or a file, writers to a file or to a
// handler of the caller's. A stream is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

// Where a handler-backed writer sends its bytes. `whence` is SEEK_SET,
// SEEK_CUR or SEEK_END; Seek and Flush answer 0 on success.
class CefWriteHandler : public virtual CefBaseRefCounted {
 public:
  virtual size_t Write(const void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64_t offset, int whence) = 0;
  virtual int64_t Tell() = 0;
  virtual int Flush() = 0;
  // True when a call may block on the disk or the network.
  virtual bool MayBlock() = 0;
};

class CefStreamReader : public virtual CefBaseRefCounted {
 public:
  // Null when the file cannot be opened for reading.
  static CefRefPtr<CefStreamReader> CreateForFile(const CefString& file_name);
  // Reads from its own copy of the `size` bytes at `data`.
  static CefRefPtr<CefStreamReader> CreateForData(const void* data, size_t size);

  // Reads up to `n` items of `size` bytes; returns the number of items read.
  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64_t offset, int whence) = 0;
  virtual int64_t Tell() = 0;
  // Non-zero once the end has been reached.
  virtual int Eof() = 0;
  virtual bool MayBlock() = 0;
};

class CefStreamWriter : public virtual CefBaseRefCounted {
 public:
  // Creates or truncates the file; null when it cannot be opened for writing.
  static CefRefPtr<CefStreamWriter> CreateForFile(const CefString& file_name);
  static CefRefPtr<CefStreamWriter> CreateForHandler(CefRefPtr<CefWriteHandler> handler);

  // Writes `n` items of `size` bytes; returns the number of items written.
  virtual size_t Write(const void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64_t offset, int whence) = 0;
  virtual int64_t Tell() = 0;
  virtual int Flush() = 0;
  virtual bool MayBlock() = 0;
};
