// A windowless page as an assistive application sees it over AT-SPI, in a
// process of its own: the page's button with its role and name, and its
// press action, which clicks the button in the page.
#include <gio/gio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/osr/accessible_page_fixture.h"

namespace {

using accessible_page_test::AccessiblePageTest;

class AtspiTest : public AccessiblePageTest {
 protected:
  // What the reader prints of this process's objects, with `arguments`
  // after the process id; empty when it failed.
  std::string Read(const std::vector<std::string>& arguments = {}) {
    std::vector<const char*> argv = {TILLORA_ATSPI_READER};
    const std::string pid = std::to_string(getpid());
    argv.push_back(pid.c_str());
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* reader = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    EXPECT_TRUE(reader) << (error ? error->message : "");
    if (!reader) {
      g_clear_error(&error);
      return std::string();
    }
    struct Outcome {
      bool done = false;
      bool success = false;
      std::string text;
    } outcome;
    g_subprocess_communicate_utf8_async(
        reader, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* outcome = static_cast<Outcome*>(data);
          gchar* text = nullptr;
          if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &text, nullptr, nullptr))
            outcome->success = g_subprocess_get_if_exited(G_SUBPROCESS(source)) &&
                               g_subprocess_get_exit_status(G_SUBPROCESS(source)) == 0;
          outcome->text = text ? text : "";
          g_free(text);
          outcome->done = true;
        },
        &outcome);
    // The reader asks this process, which answers from its main loop.
    const bool ended = test_support::RunMainLoopUntil([&] { return outcome.done; });
    if (!ended)
      g_subprocess_force_exit(reader);
    test_support::RunMainLoopUntil([&] { return outcome.done; }, std::chrono::seconds(5));
    g_object_unref(reader);
    return ended && outcome.success ? outcome.text : std::string();
  }
};

// The view's page, under the view's panel: its root (a role ATK has no name
// for) and the button below it.
bool ShowsThePage(const std::string& seen) {
  for (size_t at = seen.find("panel: \n"); at != std::string::npos; at = seen.find("panel: \n", at + 1)) {
    const size_t line = seen.rfind('\n', at) == std::string::npos ? 0 : seen.rfind('\n', at) + 1;
    const std::string indent = seen.substr(line, at - line);
    if (indent.find_first_not_of(' ') != std::string::npos)
      continue;
    const std::string below = indent + "panel: \n" + indent + "  unknown: ready\n" + indent + "    push button: Pay\n";
    if (seen.compare(line, below.size(), below) == 0)
      return true;
  }
  return false;
}

TEST_F(AtspiTest, AnAssistiveApplicationSeesThePagesButtonAndPressesIt) {
  SwitchOn();
  const std::string seen = Read();
  EXPECT_TRUE(ShowsThePage(seen)) << seen;
  // Once: WebKit's own tree of the page off the screen is not shown.
  EXPECT_EQ(seen.find("document web"), std::string::npos) << seen;
  EXPECT_NE(Read({"press", "unknown", "push button", "Pay"}), "");
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.title() == "clicked"; })) << recorder_.title();
}

}  // namespace
