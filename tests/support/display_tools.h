// The display as seen from outside the process, through the X tools a
// person would use (xprop, xwininfo, xdotool, xrandr), and real changes of
// the display: another screen size, a panel along the top edge. Each test
// has its own virtual display (on_display.sh), so the changes meet no other
// test.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/geometry.h"
#include "platform/desktop/window.h"

typedef struct _GtkWidget GtkWidget;

namespace test_support {

// Runs one of the tools with a time limit; its standard output, or nothing
// when it failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv);

// What the X server and the window manager show of a window.
struct Shown {
  // The frame around the window, in Cocoa's coordinates, and the window's
  // own area inside it.
  platform::desktop::Rect frame;
  platform::desktop::Rect client;
  bool viewable = false;
  bool iconic = false;
  bool maximized = false;
  bool above = false;
  bool undecorated = false;
  std::string title;
};
std::optional<Shown> ShownOf(const platform::desktop::Window* window);

// Runs the main loop until `done` (which may start tools: it is asked about
// every 20 ms); false when it is still false after 20 s.
bool WaitOnDisplay(const std::function<bool()>& done);

// From a thread beside the main one, as a person waiting for a dialog: the
// X window of a shown dialog whose title matches `title_pattern` and that is
// not `earlier` (a dialog that may still be going away), which the call
// then remembers in `earlier`; empty when none came within 20 s.
std::string NewDialogTitled(const std::string& title_pattern, std::string* earlier);

// The X window that has the keyboard focus (0 without one).
unsigned long FocusedWindow();

// Clicks the middle of a widget where the display shows it, as a person
// would.
bool ClickOn(GtkWidget* widget);
// The window's menu bar (null without one), and the item of a menu bar or
// of a menu that shows `title`.
GtkWidget* MenuBarOf(const platform::desktop::Window* window);
GtkWidget* MenuItemTitled(GtkWidget* menu_shell, const std::string& title);
// Opens the menu `menu` of the window's menu bar and chooses `item` in it,
// with the mouse.
bool ChooseFromMenuBar(const platform::desktop::Window* window, const std::string& menu, const std::string& item);

// A colour as the display shows it.
struct Pixel {
  int red, green, blue;
  bool operator==(const Pixel& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const Pixel& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const Pixel& pixel);

// A screenshot of the whole display, taken from outside (ImageMagick's
// import) as a person would.
class Screenshot {
 public:
  Screenshot();
  ~Screenshot();
  Screenshot(const Screenshot&) = delete;
  Screenshot& operator=(const Screenshot&) = delete;

  bool taken() const { return picture_ != nullptr; }
  // The pixel at (x, y) from the display's top-left corner; taken() first.
  Pixel at(int x, int y) const;

 private:
  void* picture_ = nullptr;  // GdkPixbuf
};

// Another size of the screen (at most the display's 1440 x 900), until it
// goes. The main loop runs until GDK has seen the change.
class ScreenSize {
 public:
  ScreenSize(int width, int height);
  ~ScreenSize();
  ScreenSize(const ScreenSize&) = delete;
  ScreenSize& operator=(const ScreenSize&) = delete;
};

// A dock along the top edge of the screen that the window manager keeps
// free of windows, as a desktop's top panel (or a Mac's menu bar). The main
// loop runs until the work area has shrunk, and again when it goes.
class TopPanel {
 public:
  explicit TopPanel(int height);
  ~TopPanel();
  TopPanel(const TopPanel&) = delete;
  TopPanel& operator=(const TopPanel&) = delete;

 private:
  void* window_;
};

}  // namespace test_support
