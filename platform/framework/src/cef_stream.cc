/*
 * Offers one reading and one writing interface over several sources: files, a block of memory and
 * a caller's write handler. The factory functions at the end check their input and pick the class,
 * so the classes themselves assume a valid file or handler. The file classes own their handle and
 * close it when the last reference goes. Counts follow fread and fwrite: they are in items, not
 * bytes.
 */
#include "include/cef_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

class FileReader : public CefStreamReader {
 public:
  explicit FileReader(FILE* file) : file_(file) {}
  ~FileReader() override { std::fclose(file_); }

  size_t Read(void* ptr, size_t size, size_t n) override { return std::fread(ptr, size, n, file_); }
  int Seek(int64_t offset, int whence) override { return fseeko(file_, offset, whence); }
  int64_t Tell() override { return ftello(file_); }
  // Turns true after a read has tried to go past the end, not on merely reaching it.
  int Eof() override { return std::feof(file_); }
  bool MayBlock() override { return true; }

 private:
  FILE* const file_;

  IMPLEMENT_REFCOUNTING(FileReader);
};

// Reads from its own copy of the data, so the caller may free the buffer after creation. offset_
// stays between 0 and the data size.
class DataReader : public CefStreamReader {
 public:
  // Null data counts as empty whatever size is given.
  DataReader(const void* data, size_t size) : data_(static_cast<const char*>(data), data ? size : 0) {}

  size_t Read(void* ptr, size_t size, size_t n) override {
    // Avoids dividing by zero below.
    if (size == 0)
      return 0;
    // Hands out whole items. With 10 bytes left, a size of 4 and n of 5, it reads 2 items, moves
    // on 8 bytes and leaves 2 unread.
    const size_t items = std::min(n, (data_.size() - offset_) / size);
    data_.copy(static_cast<char*>(ptr), items * size, offset_);
    offset_ += items * size;
    return items;
  }
  // Returns 0 on success or -1 on failure, like fseek, and a failed seek keeps the old position.
  int Seek(int64_t offset, int whence) override {
    // An unknown whence falls through to the end position here and is rejected by the test below.
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(offset_)
                                                                     : static_cast<int64_t>(data_.size());
    const int64_t target = base + offset;
    // The end itself is a valid target, but going past it is refused, which keeps the subtraction
    // in Read from wrapping.
    if (whence < SEEK_SET || whence > SEEK_END || target < 0 || target > static_cast<int64_t>(data_.size()))
      return -1;
    offset_ = static_cast<size_t>(target);
    return 0;
  }
  int64_t Tell() override { return static_cast<int64_t>(offset_); }
  // True as soon as the position reaches the end, so empty data is at its end before the first
  // read.
  int Eof() override { return offset_ >= data_.size() ? 1 : 0; }
  bool MayBlock() override { return false; }

 private:
  const std::string data_;
  size_t offset_ = 0;

  IMPLEMENT_REFCOUNTING(DataReader);
};

class FileWriter : public CefStreamWriter {
 public:
  explicit FileWriter(FILE* file) : file_(file) {}
  // Closing also writes out what is still buffered.
  ~FileWriter() override { std::fclose(file_); }

  size_t Write(const void* ptr, size_t size, size_t n) override { return std::fwrite(ptr, size, n, file_); }
  int Seek(int64_t offset, int whence) override { return fseeko(file_, offset, whence); }
  int64_t Tell() override { return ftello(file_); }
  int Flush() override { return std::fflush(file_); }
  bool MayBlock() override { return true; }

 private:
  FILE* const file_;

  IMPLEMENT_REFCOUNTING(FileWriter);
};

// Passes each call straight to the handler and returns its answer; the reference keeps the handler
// alive as long as the stream.
class HandlerWriter : public CefStreamWriter {
 public:
  explicit HandlerWriter(CefRefPtr<CefWriteHandler> handler) : handler_(handler) {}

  size_t Write(const void* ptr, size_t size, size_t n) override { return handler_->Write(ptr, size, n); }
  int Seek(int64_t offset, int whence) override { return handler_->Seek(offset, whence); }
  int64_t Tell() override { return handler_->Tell(); }
  int Flush() override { return handler_->Flush(); }
  bool MayBlock() override { return handler_->MayBlock(); }

 private:
  const CefRefPtr<CefWriteHandler> handler_;

  IMPLEMENT_REFCOUNTING(HandlerWriter);
};

}  // namespace

CefRefPtr<CefStreamReader> CefStreamReader::CreateForFile(const CefString& file_name) {
  FILE* file = std::fopen(file_name.ToString().c_str(), "rb");
  if (!file)
    return nullptr;
  // A folder opens like a file here but reads nothing.
  struct stat info;
  // Checks the opened handle rather than the name, so the test applies to the very file that will
  // be read.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    // No FileReader exists yet to close the handle.
    std::fclose(file);
    return nullptr;
  }
  return new FileReader(file);
}

CefRefPtr<CefStreamReader> CefStreamReader::CreateForData(const void* data, size_t size) {
  return new DataReader(data, size);
}

CefRefPtr<CefStreamWriter> CefStreamWriter::CreateForFile(const CefString& file_name) {
  // This mode creates the file or empties an existing one at once, before the first write.
  FILE* file = std::fopen(file_name.ToString().c_str(), "wb");
  return file ? new FileWriter(file) : nullptr;
}

CefRefPtr<CefStreamWriter> CefStreamWriter::CreateForHandler(CefRefPtr<CefWriteHandler> handler) {
  // A null handler gives a null stream, so HandlerWriter can call it without checking.
  return handler ? new HandlerWriter(handler) : nullptr;
}
