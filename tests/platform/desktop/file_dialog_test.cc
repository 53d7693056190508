// The file dialog on the display, answered by a person at the keyboard.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/desktop/file_dialog.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/display_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using platform::desktop::FileDialogAnswer;
using platform::desktop::FileDialogRequest;

class FileDialogTest : public testing::Test {
 protected:
  void SetUp() override { desktop_test::TestApplication(); }

  // Shows the dialog and lets a person press `keys` into it once it is on
  // the screen; the answer, once there is one.
  std::optional<FileDialogAnswer> Answer(const FileDialogRequest& request, std::vector<std::string> keys) {
    std::optional<FileDialogAnswer> answer;
    // The callback writes to a local, so this method must not return while an answer can still
    // come.
    platform::desktop::RunFileDialog(request, [&](const FileDialogAnswer& given) { answer = given; });
    EXPECT_FALSE(answer) << "answered before anybody could";
    std::thread person([keys] {
      // This dialog, not one of an earlier test that may still be going.
      static std::string earlier_dialog;
      // The name of the last dialog is static, so it carries over from one call to the next. Each
      // call joins its thread, so no two threads use it at once.
      const std::string dialog = test_support::NewDialogTitled("^Save it$", &earlier_dialog);
      ASSERT_FALSE(dialog.empty());
      ASSERT_TRUE(test_support::RunTool({"xdotool", "windowactivate", "--sync", dialog}));
      for (const std::string& key : keys) {
        // "type:chosen.pdf" is typed as the text chosen.pdf, since the prefix is 5 characters
        // long. Anything else, such as "Return", is pressed as a key.
        if (key.rfind("type:", 0) == 0)
          ASSERT_TRUE(test_support::RunTool({"xdotool", "type", "--delay", "1", key.substr(5)}));
        else
          ASSERT_TRUE(test_support::RunTool({"xdotool", "key", key}));
      }
    });
    // The result is not checked here: with no answer the optional stays empty, and the caller's
    // ASSERT_TRUE fails.
    test_support::WaitOnDisplay([&] { return answer.has_value(); });
    person.join();
    return answer;
  }

  test_support::TempDir folder_;
};

FileDialogRequest SaveRequest(const std::string& default_path) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::kSave;
  request.title = "Save it";
  request.default_path = default_path;
  request.accept_filters = {".pdf"};
  return request;
}

TEST_F(FileDialogTest, TheSaveDialogGivesThePathChosen) {
  // Ctrl+A selects the proposed name so that the typed one replaces it; the folder stays that of
  // the default path.
  const std::optional<FileDialogAnswer> answer =
      Answer(SaveRequest(folder_.Child("output.pdf")), {"ctrl+a", "type:chosen.pdf", "Return"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->paths, std::vector<std::string>{folder_.Child("chosen.pdf")});
  // The index of the only filter in the request, .pdf.
  EXPECT_EQ(answer->selected_accept_filter, 0);
}

TEST_F(FileDialogTest, TheDefaultNameIsTakenAsItStands) {
  const std::optional<FileDialogAnswer> answer = Answer(SaveRequest(folder_.Child("output.pdf")), {"Return"});
  ASSERT_TRUE(answer);
  // The name already ends in .pdf, and no second extension may be added.
  EXPECT_EQ(answer->paths, std::vector<std::string>{folder_.Child("output.pdf")});
}

TEST_F(FileDialogTest, ACancelledDialogGivesNoPath) {
  const std::optional<FileDialogAnswer> answer = Answer(SaveRequest(folder_.Child("output.pdf")), {"Escape"});
  // Cancelling still calls back. A caller recognises it by the empty list of paths, not by a
  // missing answer.
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->paths.empty());
}

}  // namespace
