// The in-memory stream a dragged file's contents are written into, used
// through the framework's own writer as the view uses it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "include/cef_stream.h"
#include "osr/bytes_write_handler.h"

namespace {

using client::BytesWriteHandler;

// The length comes from WrittenSize(), not from a terminating zero, so zero bytes inside the
// contents are compared too.
std::string Written(BytesWriteHandler& handler) {
  return std::string(static_cast<const char*>(handler.Data()), static_cast<size_t>(handler.WrittenSize()));
}

// The block starts at ten bytes and the first write fills it exactly, so the 26 bytes that follow
// fit only if it grows and keeps what it had. That second write passes 13 items of two bytes and
// expects 13 back: the answer counts items, not bytes.
TEST(BytesWriteHandlerTest, WritesThroughTheFrameworksWriterAndGrowsPastAFullBlock) {
  CefRefPtr<BytesWriteHandler> handler = new BytesWriteHandler(10);
  CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForHandler(handler.get());
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->Write("0123456789", 1, 10), 10u);
  EXPECT_EQ(writer->Tell(), 10);
  EXPECT_EQ(writer->Write("abcdefghijklmnopqrstuvwxyz", 2, 13), 13u);
  EXPECT_EQ(Written(*handler), "0123456789abcdefghijklmnopqrstuvwxyz");
  EXPECT_FALSE(writer->MayBlock());
  EXPECT_EQ(writer->Flush(), 0);
}

// Ten bytes into a block of ten grow it to twenty first; positions stay
// within those twenty, and the end is the last byte written.
TEST(BytesWriteHandlerTest, SeeksStayWithinTheBlockAndCountFromTheEndBackwards) {
  struct Case {
    int64_t offset;
    int whence;
    int answer;
    int64_t position;
  };
  // Each row starts at position 10 with 10 bytes written. SEEK_END with -3 gives 7 and SEEK_CUR
  // with 5 gives 15, while 10 + 11 = 21 is past the block and is refused. A whence of 3 is none of
  // the three SEEK values. The two extreme offsets must be refused without the sum overflowing.
  const Case cases[] = {
      {-3, SEEK_END, 0, 7},  {0, SEEK_END, 0, 10},   {3, SEEK_END, -1, 10}, {-11, SEEK_END, -1, 10},
      {20, SEEK_SET, 0, 20}, {21, SEEK_SET, -1, 10}, {-1, SEEK_SET, -1, 10}, {5, SEEK_CUR, 0, 15},
      {11, SEEK_CUR, -1, 10}, {-10, SEEK_CUR, 0, 0}, {-11, SEEK_CUR, -1, 10}, {0, 3, -1, 10},
      {std::numeric_limits<int64_t>::min(), SEEK_CUR, -1, 10},
      {std::numeric_limits<int64_t>::max(), SEEK_CUR, -1, 10},
  };
  for (const Case& c : cases) {
    CefRefPtr<BytesWriteHandler> handler = new BytesWriteHandler(10);
    ASSERT_EQ(handler->Write("0123456789", 1, 10), 10u);
    // The block has room for ten more bytes: a seek to 20 is in it.
    EXPECT_EQ(handler->Seek(c.offset, c.whence), c.answer) << c.offset << " from " << c.whence;
    EXPECT_EQ(handler->Tell(), c.position) << c.offset << " from " << c.whence;
    // A seek moves the position only: even at 20 the written size stays 10.
    EXPECT_EQ(handler->WrittenSize(), 10);
  }
}

TEST(BytesWriteHandlerTest, RewritingEarlierBytesKeepsTheFurthestWritten) {
  CefRefPtr<BytesWriteHandler> handler = new BytesWriteHandler(4);
  ASSERT_EQ(handler->Write("abcdef", 1, 6), 6u);
  ASSERT_EQ(handler->Seek(1, SEEK_SET), 0);
  ASSERT_EQ(handler->Write("XY", 1, 2), 2u);
  // The position is 1 + 2 = 3, yet all six bytes still count as written.
  EXPECT_EQ(handler->Tell(), 3);
  EXPECT_EQ(Written(*handler), "aXYdef");
}

TEST(BytesWriteHandlerTest, AGapLeftBySeekingPastTheEndReadsAsZeros) {
  CefRefPtr<BytesWriteHandler> handler = new BytesWriteHandler(10);
  ASSERT_EQ(handler->Write("abc", 1, 3), 3u);
  ASSERT_EQ(handler->Seek(8, SEEK_SET), 0);
  ASSERT_EQ(handler->Write("xyz", 1, 3), 3u);
  // The length is given because the literal holds zeros: 3 letters, 5 zeros and 3 letters make 11.
  EXPECT_EQ(Written(*handler), std::string("abc\0\0\0\0\0xyz", 11));
}

TEST(BytesWriteHandlerTest, AWriteTooLargeToCountChangesNothing) {
  CefRefPtr<BytesWriteHandler> handler = new BytesWriteHandler(8);
  ASSERT_EQ(handler->Write("abc", 1, 3), 3u);
  const char byte = 'z';
  // With a 64-bit size_t this product wraps round to a huge number and the next one to exactly 0,
  // so the check has to come before the multiplication. The third product fits, but added to the
  // position 3 it passes what an int64_t holds. Only one byte is readable at the source, so
  // nothing may be copied.
  EXPECT_EQ(handler->Write(&byte, std::numeric_limits<size_t>::max(), 2), 0u);
  EXPECT_EQ(handler->Write(&byte, 2, std::numeric_limits<size_t>::max() / 2 + 1), 0u);
  EXPECT_EQ(handler->Write(&byte, 1, static_cast<size_t>(std::numeric_limits<int64_t>::max())), 0u);
  EXPECT_EQ(handler->Tell(), 3);
  EXPECT_EQ(Written(*handler), "abc");
}

}  // namespace
