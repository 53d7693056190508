// Reading the update list as the server sends it, whatever it holds.
#include "services/hotupdate/update_list.h"

#include <gtest/gtest.h>

#include "tests/services/hotupdate/guarded_allocations.h"

namespace {

using hot_update::ReadUpdateList;

const char kResources[] = "/bundle/Contents/Resources";

// The sections of `list`, read from a copy whose end lies right before a
// page that cannot be read.
std::vector<UpdateSection> ReadGuarded(const std::string& list) {
  hotupdate_test::GuardedAllocations guard;
  const std::string copy(list.data(), list.size());
  return ReadUpdateList(copy, kResources);
}

// TinyXML steps over a whole UTF-8 sequence from its lead byte, so a list
// cut inside one made it read on past the end of the text.
TEST(UpdateListTest, AListCutInsideAUtf8SequenceIsReadWithinTheText) {
  // Found by the fuzzer.
  const std::string found(
      "\x3c\x6c\x69\x73\x74\x3e\x3c\x75\x70\x64\x61\x74\x65\x73\x65\x63\x74\x69\x6f\x6e"
      "\x3e\x3c\x6e\x61\x6d\x65\x3e\x89\x89\x89\x89\x89\x89\x6d\x65\x3e\x89\x89\x89\x89"
      "\x89\x89\x89\x89\x89\x6d\x70\x3b\x62\x2e\x68\x74\x6d\x6c\x70\x64\x61\x74\x65\x73"
      "\x65\x63\x74\x69\x6f\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda"
      "\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda\xda",
      196);
  EXPECT_TRUE(ReadGuarded(found).empty());
  for (const std::string tail : {"\xda", "\xef\xbf", "\xf4\x80\x80"}) {
    // The text and its NUL fill whole 8-byte units, so the guard page
    // follows the NUL at once.
    std::string list = "<list><updatesection><name>a";
    while ((list.size() + tail.size()) % 8 != 7)
      list += 'a';
    EXPECT_TRUE(ReadGuarded(list + tail).empty()) << list + tail;
  }
}

}  // namespace
