#include "tests/support/x_input.h"

#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/wait_until.h"

extern char** environ;

namespace test_support {

bool RunXdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"timeout", "-s", "KILL", "10", "xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : command)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  bool ended = false;
  RunMainLoopUntil(
      [&] {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended;
      },
      std::chrono::seconds(15));
  if (!ended)
    waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PressKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"key", "--delay", "50"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return RunXdotool(arguments);
}

bool ClickInWidget(GtkWidget* widget, int x, int y, int button, int count) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window)
    return false;
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // A widget without a window of its own sits inside its parent's.
  if (!gtk_widget_get_has_window(widget))
    origin_x += allocation.x, origin_y += allocation.y;
  // Not "--sync": it waits for ever when the pointer is there already.
  return RunXdotool({"mousemove", std::to_string(origin_x + x), std::to_string(origin_y + y), "click",
                     "--repeat", std::to_string(count), std::to_string(button)});
}

}  // namespace test_support
