#include "tests/support/x_input.h"

#include <gtk/gtk.h>

#include "tests/support/run_tool.h"

namespace test_support {

bool RunXdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunTool(command);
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
