// The file a drag out of the view promised, written into a real folder:
// under its base name only, never over a file or through a link already
// there, and never left half written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "osr/promised_file.h"
#include "platform/framework/engine/drag_data_value.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::FileExists;
using test_support::ReadFile;
using test_support::TempDir;

CefRefPtr<CefDragData> Image(const std::string& name, const std::string& bytes) {
  CefRefPtr<cef_engine::DragDataValue> data = new cef_engine::DragDataValue();
  data->SetFileContents(name, bytes);
  return data.get();
}

// Counts hidden files and subfolders too. A folder that can't be opened gives 0, just as an empty
// one does.
size_t Entries(const std::string& folder) {
  size_t count = 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return 0;
  while (const dirent* entry = readdir(dir))
    count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
  closedir(dir);
  return count;
}

TEST(PromisedFileTest, IsWrittenInTheFolderUnderItsLastComponentOnly) {
  struct Case {
    std::string name;
    std::string created;
  };
  const Case cases[] = {
      {"photo.png", "photo.png"},
      {"a/b/photo.png", "photo.png"},
      {"../../x.png", "x.png"},
      {"/etc/name", "name"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, since the second photo.png would otherwise find its name taken
    // and get a number.
    TempDir folder;
    EXPECT_EQ(client::WritePromisedFile(folder.path(), Image(c.name, "PNG bytes")), folder.Child(c.created)) << c.name;
    EXPECT_EQ(ReadFile(folder.Child(c.created)), "PNG bytes") << c.name;
    // The count would also show a subfolder such as a/ made on the way to the file.
    EXPECT_EQ(Entries(folder.path()), 1u) << c.name;
  }
}

TEST(PromisedFileTest, RefusesNamesThatAreNoFileOfTheFolder) {
  // The length 7 keeps what follows the NUL; without it the string would stop at "a", which is a
  // good name.
  const std::string names[] = {"", ".", "..", "dir/", "a/..", "bad\nname.png", std::string("a\0b.png", 7), "del\x7f"};
  for (const std::string& name : names) {
    TempDir parent;
    // One level down, so that a file written through ".." would land in parent, where the test can
    // see it.
    const std::string folder = parent.Child("drop");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(client::WritePromisedFile(folder, Image(name, "bytes")), "") << name;
    // Nothing was made in the folder nor beside it.
    EXPECT_EQ(rmdir(folder.c_str()), 0) << name;
    // rmdir fails on a folder that isn't empty, so its success is the proof. The inner folder has
    // to go first.
    EXPECT_EQ(rmdir(parent.path().c_str()), 0) << name;
    // Puts back the folder that the TempDir stands for before it goes out of scope.
    ASSERT_EQ(mkdir(parent.path().c_str(), 0700), 0);
  }
}

TEST(PromisedFileTest, TakesTheNextFreeNumberedNameBesideFilesAndLinksAlreadyThere) {
  TempDir folder;
  TempDir elsewhere;
  test_support::WriteFile(folder.Child("photo.png"), "old");
  const std::string target = elsewhere.Child("target");
  test_support::WriteFile(target, "keep");
  // The link holds the second name. Writing through it would change target, so the name has to
  // count as taken and the search go on to (3).
  ASSERT_EQ(symlink(target.c_str(), folder.Child("photo (2).png").c_str()), 0);

  EXPECT_EQ(client::WritePromisedFile(folder.path(), Image("photo.png", "new")), folder.Child("photo (3).png"));
  EXPECT_EQ(ReadFile(folder.Child("photo (3).png")), "new");
  EXPECT_EQ(ReadFile(folder.Child("photo.png")), "old");
  EXPECT_EQ(ReadFile(target), "keep");

  EXPECT_EQ(client::WritePromisedFile(folder.path(), Image("photo.png", "newer")), folder.Child("photo (4).png"));
  EXPECT_EQ(client::WritePromisedFile(folder.path(), Image(".hidden", "dot")), folder.Child(".hidden"));
  // The leading dot starts the name and not an extension, so the number goes at the end, unlike in
  // "photo (2).png".
  EXPECT_EQ(client::WritePromisedFile(folder.path(), Image(".hidden", "dot")), folder.Child(".hidden (2)"));
}

// The system allows this process files of four bytes, so the write of ten
// stops short as on a full disk.
TEST(PromisedFileTest, AShortWriteLeavesNoFileBehind) {
  TempDir folder;
  // The signal's default action ends the process. Ignored, it lets a write past the limit fail
  // with an error that the writer can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {4, 4};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(client::WritePromisedFile(folder.path(), Image("photo.png", "0123456789")), "");
  EXPECT_FALSE(FileExists(folder.Child("photo.png")));
}

TEST(PromisedFileTest, NothingIsWrittenWithoutContentsOrFolder) {
  TempDir folder;
  EXPECT_EQ(client::WritePromisedFile(folder.path(), Image("photo.png", "")), "");
  EXPECT_EQ(client::WritePromisedFile(folder.path(), nullptr), "");
  // A missing folder is refused and not created, as the last check confirms.
  EXPECT_EQ(client::WritePromisedFile(folder.Child("missing"), Image("photo.png", "bytes")), "");
  EXPECT_FALSE(FileExists(folder.Child("photo.png")));
  EXPECT_FALSE(FileExists(folder.Child("missing")));
}

}  // namespace
