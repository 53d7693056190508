// Real input on the test's display, as a person gives it: xdotool's key
// presses and clicks go through the X server to whichever window has the
// focus or lies under the pointer. The main loop runs while the tool does,
// so the program answers the events as they come.
#pragma once

#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace test_support {

// Runs xdotool with `arguments`, for at most ten seconds; false when it
// failed.
bool RunXdotool(const std::vector<std::string>& arguments);
// Presses and releases `keys`, each as xdotool names them ("BackSpace",
// "shift+ctrl+super+F5").
bool PressKeys(const std::vector<std::string>& keys);
// Clicks `button` `count` times at (x, y) inside `widget`, where the
// display shows it.
bool ClickInWidget(GtkWidget* widget, int x, int y, int button = 1, int count = 1);
// Drags with the first button from (10, 10) inside `from` to (x, y) inside
// `to`, with a few moves on the way as a hand makes them.
bool DragBetweenWidgets(GtkWidget* from, GtkWidget* to, int x, int y);

}  // namespace test_support
