#include <gtest/gtest.h>

#include <cstdio>

#include "include/cef_parser.h"
#include "include/cef_path_util.h"
#include "include/cef_stream.h"
#include "platform/process/executable_path.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

TEST(StreamReaderTest, DataReadersCopyTheirBytesAndSeekWithinThem) {
  std::string bytes("ab\0cd", 5);
  CefRefPtr<CefStreamReader> reader = CefStreamReader::CreateForData(bytes.data(), bytes.size());
  bytes.assign("xxxxx");
  char out[8] = {};
  EXPECT_EQ(reader->Read(out, 2, 2), 2u);
  EXPECT_EQ(std::string(out, 4), std::string("ab\0c", 4));
  EXPECT_EQ(reader->Read(out, 2, 2), 0u) << "only whole items are read";
  EXPECT_EQ(reader->Read(out, 1, 8), 1u);
  EXPECT_NE(reader->Eof(), 0);
  EXPECT_EQ(reader->Seek(-2, SEEK_END), 0);
  EXPECT_EQ(reader->Tell(), 3);
  EXPECT_NE(reader->Seek(1, SEEK_END), 0);
  EXPECT_NE(reader->Seek(-1, SEEK_SET), 0);
  EXPECT_EQ(reader->Tell(), 3);
}

TEST(StreamReaderTest, FileReadersOpenOnlyReadableFiles) {
  TempDir dir;
  WriteFile(dir.Child("page.html"), "<p>x</p>");
  CefRefPtr<CefStreamReader> reader = CefStreamReader::CreateForFile(dir.Child("page.html"));
  ASSERT_TRUE(reader);
  char out[16] = {};
  EXPECT_EQ(reader->Read(out, 1, sizeof(out)), 8u);
  EXPECT_STREQ(out, "<p>x</p>");
  EXPECT_FALSE(CefStreamReader::CreateForFile(dir.Child("missing")));
  EXPECT_FALSE(CefStreamReader::CreateForFile(dir.path())) << "a folder is not a file";
}

class CountingHandler : public CefWriteHandler {
 public:
  std::string written;
  int flushes = 0;
  size_t Write(const void* ptr, size_t size, size_t n) override {
    written.append(static_cast<const char*>(ptr), size * n);
    return n;
  }
  int Seek(int64_t, int) override { return -1; }
  int64_t Tell() override { return static_cast<int64_t>(written.size()); }
  int Flush() override { return ++flushes, 0; }
  bool MayBlock() override { return false; }
  IMPLEMENT_REFCOUNTING(CountingHandler);
};

TEST(StreamWriterTest, WritesReachTheFileOrTheHandler) {
  TempDir dir;
  {
    CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForFile(dir.Child("out.bin"));
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Write("abc", 1, 3), 3u);
    EXPECT_EQ(writer->Flush(), 0);
    EXPECT_EQ(writer->Tell(), 3);
  }
  EXPECT_EQ(ReadFile(dir.Child("out.bin")), "abc");
  EXPECT_FALSE(CefStreamWriter::CreateForFile(dir.Child("no/such/folder/out.bin")));

  CefRefPtr<CountingHandler> handler = new CountingHandler();
  CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForHandler(handler);
  EXPECT_EQ(writer->Write("hello", 5, 1), 1u);
  EXPECT_EQ(writer->Flush(), 0);
  EXPECT_EQ(handler->written, "hello");
  EXPECT_EQ(handler->flushes, 1);
  EXPECT_FALSE(CefStreamWriter::CreateForHandler(nullptr));
}

TEST(ParseJsonTest, RfcDocumentsBecomeValues) {
  CefString error;
  CefRefPtr<CefValue> value = CefParseJSONAndReturnError(
      R"({"name": "x", "n": 3, "big": 4294967296, "real": 1.5, "list": [true, null], "name": "last"})",
      JSON_PARSER_RFC, error);
  ASSERT_TRUE(value) << error.ToString();
  CefRefPtr<CefDictionaryValue> dictionary = value->GetDictionary();
  ASSERT_TRUE(dictionary);
  EXPECT_EQ(dictionary->GetString("name").ToString(), "last") << "a repeated name keeps its last value";
  EXPECT_EQ(dictionary->GetType("n"), VTYPE_INT);
  EXPECT_EQ(dictionary->GetType("big"), VTYPE_DOUBLE);
  EXPECT_DOUBLE_EQ(dictionary->GetDouble("big"), 4294967296.0);
  EXPECT_DOUBLE_EQ(dictionary->GetDouble("real"), 1.5);
  ASSERT_EQ(dictionary->GetList("list")->GetSize(), 2u);
  EXPECT_TRUE(dictionary->GetList("list")->GetBool(0));
  EXPECT_EQ(dictionary->GetList("list")->GetType(1), VTYPE_NULL);

  value = CefParseJSONAndReturnError("\"just a string\"", JSON_PARSER_RFC, error);
  ASSERT_TRUE(value) << "any value may stand at the top";
  EXPECT_EQ(value->GetString().ToString(), "just a string");
}

TEST(ParseJsonTest, MalformedDocumentsSayWhy) {
  for (const char* text : {"", "{", "[1,]", "{\"a\": 1} extra", "// comment\n{}", "{'a': 1}", "NaN"}) {
    CefString error;
    EXPECT_FALSE(CefParseJSONAndReturnError(text, JSON_PARSER_RFC, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  CefString error;
  EXPECT_TRUE(CefParseJSONAndReturnError("[1,]", JSON_PARSER_ALLOW_TRAILING_COMMAS, error));
}

TEST(MimeTypeTest, KnownExtensionsInAnyCase) {
  EXPECT_EQ(CefGetMimeType("png").ToString(), "image/png");
  EXPECT_EQ(CefGetMimeType("HTML").ToString(), "text/html");
  EXPECT_EQ(CefGetMimeType("js").ToString(), "application/javascript");
  EXPECT_TRUE(CefGetMimeType("no-such-extension").empty());
  EXPECT_TRUE(CefGetMimeType("").empty());
}

TEST(PathTest, ResourcesAreBesideAnUnbundledExecutable) {
  CefString path;
  ASSERT_TRUE(CefGetPath(PK_DIR_RESOURCES, path));
  const std::string executable = platform::process::ExecutablePath();
  EXPECT_EQ(path.ToString(), executable.substr(0, executable.rfind('/')));
}

}  // namespace
