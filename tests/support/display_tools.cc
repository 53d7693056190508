/*
 * Reads and drives the X display through command line tools, and changes its size or work area for
 * as long as an object lives. RunTool runs each tool to its end and returns its text, or nothing
 * on failure; the functions built on it pick labels out of that text or only ask whether the tool
 * succeeded. The display answers late, so steps that change it are followed by a wait with a time
 * limit, in which the main loop lets GTK take in the news.
 */
#include "tests/support/display_tools.h"

#include <gtk/gtk.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/desktop/gdk_geometry.h"
#include "tests/support/wait_until.h"
#include "platform/desktop/screen.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/temp_dir.h"

// POSIX leaves this declaration to the program. RunTool hands it on, so the tools inherit the same
// display settings.
extern char** environ;

namespace test_support {
namespace {

using platform::desktop::Rect;

// The value of "<label>" in a line of xwininfo's report.
std::optional<int> Field(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos)
    return std::nullopt;
  // atoi skips the blanks after the label and stops at the line's end, so "Width: 800" gives 800.
  // A minus sign is read too, for windows partly off the screen.
  return std::atoi(report.c_str() + at + label.size());
}

std::optional<GdkRectangle> Geometry(const std::string& report) {
  const auto x = Field(report, "Absolute upper-left X:");
  const auto y = Field(report, "Absolute upper-left Y:");
  const auto width = Field(report, "Width:");
  const auto height = Field(report, "Height:");
  if (!x || !y || !width || !height)
    return std::nullopt;
  return GdkRectangle{*x, *y, *width, *height};
}

std::string Hex(unsigned long number) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%lx", number);
  return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Rect WorkArea() {
  platform::desktop::Screen* main = platform::desktop::Screen::mainScreen();
  return main ? main->visibleFrame() : Rect();
}

}  // namespace

// Gives the tool's standard output only if it exits with status 0. A failed start, a nonzero exit
// and a kill after ten seconds all give nullopt, while a tool that succeeds silently gives an
// empty string.
std::optional<std::string> RunTool(const std::vector<std::string>& argv) {
  // The tools run as from outside, without the sanitizer runtime that
  // sanitizer builds preload into this process's children for WebKit's.
  std::vector<std::string> bounded = {"env", "-u", "LD_PRELOAD", "timeout", "-s", "KILL", "10"};
  bounded.insert(bounded.end(), argv.begin(), argv.end());
  // These pointers lead into the strings of bounded, which must stay unchanged until the spawn is
  // done.
  std::vector<char*> args;
  for (std::string& arg : bounded)
    args.push_back(arg.data());
  args.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps the tool from inheriting the pipe's own two descriptors; the copy that
  // dup2 makes as its standard output stays open.
  if (pipe2(out, O_CLOEXEC) != 0)
    return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // A tool's complaints (a window that has gone) are answers here, not news.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the reading starts, or read would never report the end
  // of the output.
  close(out[1]);
  std::string output;
  char buffer[4096];
  ssize_t got;
  // The output is drained before waitpid, since a tool with more to say than the pipe holds would
  // block and not exit.
  while (spawned == 0 && (got = read(out[0], buffer, sizeof(buffer))) > 0)
    output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return output;
}

// Combines two reports on one window, taken one after the other. If either tool fails or the
// geometry is incomplete, there is no result at all rather than a partly filled one.
std::optional<Shown> ShownOf(const platform::desktop::Window* window) {
  const std::string id = Hex(window->windowNumber());
  const auto client_report = RunTool({"xwininfo", "-id", id});
  const auto properties = RunTool(
      {"xprop", "-id", id, "_NET_WM_STATE", "WM_STATE", "_MOTIF_WM_HINTS", "_NET_WM_NAME", "_NET_FRAME_EXTENTS"});
  if (!client_report || !properties)
    return std::nullopt;
  const auto client = Geometry(*client_report);
  if (!client)
    return std::nullopt;
  Shown shown;
  shown.client = platform::desktop::RectFromGdk(*client);
  // The frame is what the window manager says it adds: left, right, top,
  // bottom.
  int left = 0, right = 0, top = 0, bottom = 0;
  // A window without this property keeps four zeros, so its frame equals its client area.
  const size_t extents = properties->find("_NET_FRAME_EXTENTS(CARDINAL) = ");
  if (extents != std::string::npos) {
    std::sscanf(properties->c_str() + extents + std::string("_NET_FRAME_EXTENTS(CARDINAL) = ").size(),
                "%d, %d, %d, %d", &left, &right, &top, &bottom);
  }
  // The sums are done in GDK's coordinates, where y grows downwards, and converted afterwards. A
  // client at 100,130 of 800x600 with extents 1, 1, 30, 1 has its frame at 99,100 with size
  // 802x631.
  const GdkRectangle frame{client->x - left, client->y - top, client->width + left + right,
                           client->height + top + bottom};
  shown.frame = platform::desktop::RectFromGdk(frame);
  shown.viewable = Contains(*client_report, "Map State: IsViewable");
  shown.iconic = Contains(*properties, "window state: Iconic");
  // The window manager can maximize in one direction alone; only both together count here.
  shown.maximized = Contains(*properties, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                    Contains(*properties, "_NET_WM_STATE_MAXIMIZED_HORZ");
  shown.above = Contains(*properties, "_NET_WM_STATE_ABOVE");
  // GTK asks for no decorations through the Motif hints' third field.
  shown.undecorated = Contains(*properties, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0");
  const size_t quote = properties->find("_NET_WM_NAME(UTF8_STRING) = \"");
  if (quote != std::string::npos) {
    const size_t start = quote + std::string("_NET_WM_NAME(UTF8_STRING) = \"").size();
    shown.title = properties->substr(start, properties->find('"', start) - start);
  }
  return shown;
}

// The checks ask the display's tools: between them the windows get a turn
// long enough to hear what the display has done.
bool WaitOnDisplay(const std::function<bool()>& done) {
  return RunMainLoopUntil(done, std::chrono::seconds(20), std::chrono::milliseconds(20));
}

// Waits for a visible window that matches and is not *earlier, then stores its id there, so that
// the next call with the same string looks for another one. Only the first id of a search is
// considered. When time runs out, the result is empty or still the earlier id.
std::string NewDialogTitled(const std::string& title_pattern, std::string* earlier) {
  std::string dialog;
  WaitUntil([&] {
    const auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", title_pattern});
    dialog = found ? found->substr(0, found->find('\n')) : "";
    return !dialog.empty() && dialog != *earlier;
  }, std::chrono::seconds(20));
  if (!dialog.empty())
    *earlier = dialog;
  return dialog;
}

// Returns 0 when the tool fails; otherwise the decimal id it prints, in the same form as a window
// number.
unsigned long FocusedWindow() {
  const auto focused = RunTool({"xdotool", "getwindowfocus"});
  return focused ? std::stoul(*focused) : 0;
}

namespace {

// Moves the pointer to the widget's middle. The widget must be realized, because its GDK window
// supplies the origin on the screen.
bool PointAt(GtkWidget* widget) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  // A widget without a window of its own draws in its parent's, so its allocation is an offset
  // from that origin. With origin 100,200 and an area of 60x20 at 40,10, the pointer goes to
  // 170,220.
  if (!gtk_widget_get_has_window(widget)) {
    x += area.x;
    y += area.y;
  }
  return RunTool({"xdotool", "mousemove", "--sync", std::to_string(x + area.width / 2),
                  std::to_string(y + area.height / 2)})
      .has_value();
}

bool Click() { return RunTool({"xdotool", "click", "1"}).has_value(); }

}  // namespace

// The click lands wherever the pointer is, so it is left out if the move failed.
bool ClickOn(GtkWidget* widget) { return PointAt(widget) && Click(); }

GtkWidget* MenuBarOf(const platform::desktop::Window* window) {
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(window->gtkWindow()));
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  GtkWidget* bar = nullptr;
  for (GList* child = children; child; child = child->next) {
    if (GTK_IS_MENU_BAR(child->data))
      bar = GTK_WIDGET(child->data);
  }
  // Frees only the list; the widgets still belong to their container.
  g_list_free(children);
  return bar;
}

// Compares the whole label and returns the first match, or null. The result is borrowed from the
// menu.
GtkWidget* MenuItemTitled(GtkWidget* menu_shell, const std::string& title) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu_shell));
  GtkWidget* found = nullptr;
  for (GList* item = items; item && !found; item = item->next) {
    if (GTK_IS_MENU_ITEM(item->data) && title == gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)))
      found = GTK_WIDGET(item->data);
  }
  g_list_free(items);
  return found;
}

// Works with real pointer input, not by activating the item. True means that the click on the item
// was sent, not that its action has run.
bool ChooseFromMenuBar(const platform::desktop::Window* window, const std::string& menu, const std::string& item) {
  GtkWidget* bar = MenuBarOf(window);
  GtkWidget* title = bar ? MenuItemTitled(bar, menu) : nullptr;
  GtkWidget* opened = title ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(title)) : nullptr;
  if (!opened)
    return false;
  // A click that the window was not ready for opens nothing, and a menu
  // that has just opened may still be moving to its place: a person clicks
  // again, and clicks an item once the menu shows it under the pointer.
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    if (!ClickOn(title))
      return false;
    // Mapped is the sign that the click took effect. Each attempt waits up to three seconds before
    // clicking again.
    shown = RunMainLoopUntil([&] { return gtk_widget_get_mapped(opened); }, std::chrono::seconds(3));
  }
  GtkWidget* chosen = shown ? MenuItemTitled(opened, item) : nullptr;
  if (!chosen)
    return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!PointAt(chosen))
      return false;
    // Pointing is repeated until GTK itself reports the item as selected, which shows that the
    // menu has settled under the pointer.
    if (RunMainLoopUntil([&] { return gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(opened)) == chosen; },
                         std::chrono::seconds(3)))
      return Click();
  }
  return false;
}

// Adds a mode to the output named "screen" and switches to it. For 800x600 the mode is
// "800x600_test", with horizontal timings 800 to 803 and vertical ones 600 to 603.
ScreenSize::ScreenSize(int width, int height) {
  const std::string mode = std::to_string(width) + "x" + std::to_string(height) + "_test";
  // A mode of a virtual screen needs timings, though nothing scans it out.
  RunTool({"xrandr", "--newmode", mode, "60", std::to_string(width), std::to_string(width + 1),
           std::to_string(width + 2), std::to_string(width + 3), std::to_string(height), std::to_string(height + 1),
           std::to_string(height + 2), std::to_string(height + 3)});
  // The tools' results are not looked at: the destructor leaves modes defined, so a second use of
  // a size finds its name taken and can still switch to it.
  RunTool({"xrandr", "--addmode", "screen", mode});
  RunTool({"xrandr", "--output", "screen", "--mode", mode});
  WaitOnDisplay([&] { return platform::desktop::Screen::mainScreen()->frame().size == platform::desktop::Size{double(width), double(height)}; });
}

// Goes back to a fixed 1440x900, not to the size found by the constructor, so nested objects do
// not restore each other's size.
ScreenSize::~ScreenSize() {
  RunTool({"xrandr", "--output", "screen", "--mode", "1440x900"});
  WaitOnDisplay([] { return platform::desktop::Screen::mainScreen()->frame().size == platform::desktop::Size{1440, 900}; });
}

TopPanel::TopPanel(int height) {
  GtkWidget* panel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = panel;
  const int width = static_cast<int>(platform::desktop::Screen::mainScreen()->frame().size.width);
  // Measured before the panel shows, as the final wait compares against it.
  const Rect before = WorkArea();
  gtk_window_set_type_hint(GTK_WINDOW(panel), GDK_WINDOW_TYPE_HINT_DOCK);
  gtk_window_set_decorated(GTK_WINDOW(panel), FALSE);
  gtk_window_move(GTK_WINDOW(panel), 0, 0);
  gtk_window_resize(GTK_WINDOW(panel), width, height);
  // Realizing creates the GDK window without showing it, so the strut is already set when the
  // window manager first sees the panel.
  gtk_widget_realize(panel);
  // Entry 2 is the space reserved at the top, and entries 8 and 9 are where it starts and ends
  // along x. A panel 30 high on a screen 1440 wide reserves 30 from 0 to 1439. GDK takes 32-bit
  // property data as an array of longs, hence gulong.
  const gulong strut[12] = {0, 0, gulong(height), 0, 0, 0, 0, 0, 0, gulong(width - 1), 0, 0};
  gdk_property_change(gtk_widget_get_window(panel), gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"),
                      gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(strut), 12);
  gtk_widget_show(panel);
  WaitOnDisplay([&] { return WorkArea().size.height == before.size.height - height; });
}

TopPanel::~TopPanel() {
  // Taken while the panel still stands; the wait ends once the work area differs from it.
  const Rect with_panel = WorkArea();
  gtk_widget_destroy(static_cast<GtkWidget*>(window_));
  WaitOnDisplay([&] { return WorkArea() != with_panel; });
}

std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
  return out << "rgb(" << pixel.red << "," << pixel.green << "," << pixel.blue << ")";
}

Screenshot::Screenshot() {
  // The picture is decoded into memory, so the file is needed only within this constructor.
  TempDir folder;
  const std::string file = folder.Child("screen.png");
  if (RunTool({"import", "-window", "root", file}))
    picture_ = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
}

Screenshot::~Screenshot() {
  if (picture_)
    g_object_unref(picture_);
}

// Needs a picture that loaded and a point inside it; neither is checked here.
Pixel Screenshot::at(int x, int y) const {
  auto* picture = static_cast<GdkPixbuf*>(picture_);
  // Rows may be padded, so they are stepped by rowstride, not by width times channels. With a
  // stride of 12 and 3 channels, pixel 2,1 starts at byte 18. A fourth channel, alpha, is skipped
  // over.
  const guchar* row = gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture);
  const guchar* pixel = row + x * gdk_pixbuf_get_n_channels(picture);
  return Pixel{pixel[0], pixel[1], pixel[2]};
}

}  // namespace test_support
