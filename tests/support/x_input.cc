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

namespace {

// Where (x, y) inside `widget` lies on the display; false when it is not
// shown.
bool OnDisplay(GtkWidget* widget, int x, int y, int& display_x, int& display_y) {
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
  display_x = origin_x + x, display_y = origin_y + y;
  return true;
}

}  // namespace

bool ClickInWidget(GtkWidget* widget, int x, int y, int button, int count) {
  int display_x = 0, display_y = 0;
  if (!OnDisplay(widget, x, y, display_x, display_y))
    return false;
  // Not "--sync": it waits for ever when the pointer is there already.
  return RunXdotool({"mousemove", std::to_string(display_x), std::to_string(display_y), "click", "--repeat",
                     std::to_string(count), std::to_string(button)});
}

bool DragBetweenWidgets(GtkWidget* from, GtkWidget* to, int x, int y) {
  int from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  if (!OnDisplay(from, 10, 10, from_x, from_y) || !OnDisplay(to, x, y, to_x, to_y))
    return false;
  std::vector<std::string> arguments = {"mousemove", std::to_string(from_x), std::to_string(from_y), "mousedown", "1"};
  // The toolkits tell a drag from a click by the pointer's moves, and the
  // drop target by the moves over it.
  for (int step = 1; step <= 8; ++step) {
    const int px = from_x + (to_x - from_x) * step / 8, py = from_y + (to_y - from_y) * step / 8;
    arguments.insert(arguments.end(), {"mousemove", std::to_string(px), std::to_string(py), "sleep", "0.1"});
  }
  arguments.insert(arguments.end(), {"mousemove", std::to_string(to_x + 2), std::to_string(to_y + 2), "sleep", "0.2",
                                     "mouseup", "1"});
  return RunXdotool(arguments);
}

}  // namespace test_support
