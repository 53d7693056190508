// Drag and drop of the windowless browser window on the real display, with
// real X pointer drags between its view and GTK windows of the test's own:
// a link dragged out of the page brings its address and title to the
// test's window, an image dragged out is saved where that window asks by
// the direct-save protocol, and text dragged onto the view reaches the
// page's drop handler.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "osr/browser_opengl_view.h"
#include "tests/osr/osr_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_input.h"

namespace {


// One pixel, shown larger by the page.
const std::string kPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x50\x68\x70\x00\x00\x01\xa4\x00\xe1\xad"
    "\xd3\xa7\x81\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

// A window of the test's own, right of the browser's.
GtkWidget* TestWindow(GtkWidget*& box) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 700, 300);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag here"));
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show_all(window);
  return window;
}

bool Placed(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  int x = 0, y = 0;
  if (window)
    gdk_window_get_origin(window, &x, &y);
  return x >= 700;
}

std::string NameOf(GdkAtom atom) {
  gchar* name = gdk_atom_name(atom);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// Takes drops, asking for each of `wanted` the drag offers; with
// "XdndDirectSave0" it asks for the file in `folder` under the name the
// source suggests.
class DropTarget {
 public:
  DropTarget(std::vector<std::string> wanted, std::string folder = "")
      : wanted_(std::move(wanted)), folder_(std::move(folder)) {
    window_ = TestWindow(widget_);
    gtk_drag_dest_set(widget_, GtkDestDefaults(0), nullptr, 0, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(widget_, "drag-motion", G_CALLBACK(Motion), this);
    g_signal_connect(widget_, "drag-drop", G_CALLBACK(Drop), this);
    g_signal_connect(widget_, "drag-data-received", G_CALLBACK(Received), this);
  }
  ~DropTarget() { gtk_widget_destroy(window_); }
  GtkWidget* widget() const { return widget_; }

  bool hovered = false;
  std::vector<std::string> offered;
  std::string suggested;  // The direct-save name the source gave.
  std::map<std::string, std::string> received;
  bool finished = false;

 private:
  static gboolean Motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer self) {
    static_cast<DropTarget*>(self)->hovered = true;
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  }
  static gboolean Drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer self) {
    auto* target = static_cast<DropTarget*>(self);
    target->offered.clear();
    for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next)
      target->offered.push_back(NameOf(GDK_POINTER_TO_ATOM(item->data)));
    target->asked_ = 0;
    for (const std::string& wanted : target->wanted_) {
      bool offers = false;
      for (const std::string& name : target->offered)
        offers = offers || name == wanted;
      if (!offers)
        continue;
      if (wanted == "XdndDirectSave0")
        target->AskForFile(context);
      ++target->asked_;
      gtk_drag_get_data(widget, context, gdk_atom_intern(wanted.c_str(), FALSE), time);
    }
    if (target->asked_ == 0) {
      gtk_drag_finish(context, FALSE, FALSE, time);
      target->finished = true;
    }
    return TRUE;
  }
  // The source's suggested name, answered with where the file should go.
  void AskForFile(GdkDragContext* context) {
    GdkWindow* source = gdk_drag_context_get_source_window(context);
    GdkAtom property = gdk_atom_intern("XdndDirectSave0", FALSE);
    GdkAtom text = gdk_atom_intern("text/plain", FALSE);
    guchar* data = nullptr;
    gint length = 0;
    if (gdk_property_get(source, property, text, 0, 1024, FALSE, nullptr, nullptr, &length, &data)) {
      suggested.assign(reinterpret_cast<char*>(data), size_t(length));
      g_free(data);
    }
    gchar* uri = g_filename_to_uri((folder_ + "/" + suggested).c_str(), nullptr, nullptr);
    gdk_property_change(source, property, text, 8, GDK_PROP_MODE_REPLACE, reinterpret_cast<guchar*>(uri),
                        int(strlen(uri)));
    g_free(uri);
  }
  static void Received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
                       gpointer self) {
    auto* target = static_cast<DropTarget*>(self);
    const guchar* data = gtk_selection_data_get_data(selection);
    const int length = gtk_selection_data_get_length(selection);
    target->received[NameOf(gtk_selection_data_get_target(selection))] =
        data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : "";
    if (--target->asked_ == 0) {
      gtk_drag_finish(context, TRUE, FALSE, time);
      target->finished = true;
    }
  }

  std::vector<std::string> wanted_;
  std::string folder_;
  int asked_ = 0;
  GtkWidget* window_;
  GtkWidget* widget_;
};

// Offers `data` as `target` to a drag of its label.
class DragSource {
 public:
  DragSource(const char* target, std::string data) : data_(std::move(data)) {
    window_ = TestWindow(widget_);
    GtkTargetEntry entry = {const_cast<char*>(target), 0, 0};
    gtk_drag_source_set(widget_, GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
    g_signal_connect(widget_, "drag-data-get", G_CALLBACK(Give), this);
    g_signal_connect(widget_, "drag-failed", G_CALLBACK(Failed), this);
    g_signal_connect(widget_, "drag-end", G_CALLBACK(Ended), this);
  }
  ~DragSource() { gtk_widget_destroy(window_); }
  GtkWidget* widget() const { return widget_; }

  int ended = 0;
  int failed = 0;

 private:
  static void Give(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer self) {
    const std::string& data = static_cast<DragSource*>(self)->data_;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(data.data()), static_cast<int>(data.size()));
  }

  static gboolean Failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer self) {
    ++static_cast<DragSource*>(self)->failed;
    return TRUE;  // No slide back to wait for.
  }
  static void Ended(GtkWidget*, GdkDragContext*, gpointer self) { ++static_cast<DragSource*>(self)->ended; }

  std::string data_;
  GtkWidget* window_;
  GtkWidget* widget_;
};

class BrowserWindowOsrDragTest : public osr_test::OsrWindowTest {
 protected:
  void SetUp() override {
    OsrWindowTest::SetUp();
    http_.Set("/picture.png", {200, "image/png", kPicture});
  }

  void Open(const std::string& body) {
    http_.Set("/page.html", {200, "text/html",
                             "<html><body style='margin:0' onload=\"document.title='ready'\">" + body +
                                 "</body></html>"});
    OsrWindowTest::Open("/page.html", platform::desktop::kWindowStyleMaskBorderless);
  }

  GtkWidget* View() const { return browser_window_->GetWindowHandle()->widget(); }

  // Drags from `from` to `to` until `done`: on a busy machine the toolkit
  // can miss a drag whose pointer moved too fast for it, and a person drags
  // again.
  static bool DragUntil(GtkWidget* from, GtkWidget* to, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!test_support::DragBetweenWidgets(from, to, 100, 100))
        return false;
      if (test_support::RunMainLoopUntil(done, std::chrono::seconds(5)))
        return true;
    }
    return false;
  }
};

constexpr char kLink[] =
    "<a href='/target.html' title='The target' style='position:absolute;left:0;top:0;font-size:60px'>target</a>";

TEST_F(BrowserWindowOsrDragTest, ALinkDraggedOutOfThePageBringsItsAddressAndTitle) {
  Open(std::string(kLink) +
       "<button id=button style='position:absolute;left:200px;top:200px;width:100px;height:50px'"
       " onclick=\"document.title='clicked'\"></button>"
       "<script>addEventListener('dragend', () => document.title = 'dragend');</script>");
  DropTarget target({"text/uri-list", "_NETSCAPE_URL", "org.CEF.drag-dummy-type"});
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Placed(target.widget()); }));
  ASSERT_TRUE(DragUntil(View(), target.widget(), [&] { return target.finished; }));
  EXPECT_EQ(target.received["text/uri-list"], http_.Url("/target.html") + "\r\n");
  EXPECT_EQ(target.received["_NETSCAPE_URL"], http_.Url("/target.html") + "\nThe target");
  EXPECT_EQ(target.received["org.CEF.drag-dummy-type"], "");
  EXPECT_EQ(target.offered.front(), "org.CEF.drag-dummy-type");
  // No file is promised for a link.
  for (const std::string& offered : target.offered)
    EXPECT_NE(offered, "XdndDirectSave0");
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("dragend"); }));
  // The page is not left holding the button the drag began with.
  ASSERT_TRUE(test_support::ClickInWidget(View(), 250, 225));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("clicked"); }));
}

// Where (x, y) inside `widget` is on the display.
std::vector<std::string> Place(GtkWidget* widget, int x, int y) {
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  if (!gtk_widget_get_has_window(widget))
    origin_x += allocation.x, origin_y += allocation.y;
  return {"mousemove", std::to_string(origin_x + x), std::to_string(origin_y + y), "sleep", "0.1"};
}

// The desktop reports a drag's end with one operation; a receiver that
// answers move and copy together is taken as copying.
TEST_F(BrowserWindowOsrDragTest, TheEndOfADragOutTellsThePageItsOperationMoveAndCopyAsCopy) {
  Open(std::string(kLink) +
       "<script>addEventListener('dragend', e => document.title = 'ended ' + e.dataTransfer.dropEffect);</script>");
  struct Case {
    unsigned operation;
    const char* heard;
  } cases[] = {{DRAG_OPERATION_MOVE | DRAG_OPERATION_COPY, "ended copy"}, {DRAG_OPERATION_MOVE, "ended move"}};
  auto* view = static_cast<client::BrowserOpenGLView*>(browser_window_->GetWindowHandle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard);
    recorder_.titles.clear();
    DropTarget target({"text/uri-list"});
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Placed(target.widget()); }));
    // The button stays down over the receiver while the view says the
    // drag ended.
    bool over = false;
    for (int attempt = 0; attempt < 3 && !over; ++attempt) {
      std::vector<std::string> hold = Place(View(), 10, 10);
      hold.insert(hold.end(), {"mousedown", "1"});
      for (int step = 1; step <= 4; ++step) {
        const std::vector<std::string> move = Place(View(), 10 + 20 * step, 10 + 10 * step);
        hold.insert(hold.end(), move.begin(), move.end());
      }
      for (int step = 0; step < 3; ++step) {
        const std::vector<std::string> move = Place(target.widget(), 50 + 10 * step, 50);
        hold.insert(hold.end(), move.begin(), move.end());
      }
      ASSERT_TRUE(test_support::RunXdotool(hold));
      over = test_support::RunMainLoopUntil([&] { return target.hovered; }, std::chrono::seconds(5));
      if (!over) {
        ASSERT_TRUE(test_support::RunXdotool({"mouseup", "1"}));
      }
    }
    ASSERT_TRUE(over);
    view->draggedImageEndedAt(platform::desktop::Point{0, 0}, c.operation);
    EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw(c.heard); }));
    ASSERT_TRUE(test_support::RunXdotool({"mouseup", "1"}));
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return target.finished; }));
    // The page heard the end once.
    EXPECT_EQ(recorder_.titles.back(), c.heard);
  }
}

TEST_F(BrowserWindowOsrDragTest, AnImageDraggedOutIsSavedWhereTheReceiverAsks) {
  Open("<img id=picture src='/picture.png' style='position:absolute;left:0;top:0;width:150px;height:150px'>");
  test_support::TempDir folder;
  test_support::WriteFile(folder.Child("picture.png"), "already here");
  DropTarget target({"XdndDirectSave0", "image/png"}, folder.path());
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Placed(target.widget()); }));
  ASSERT_TRUE(DragUntil(View(), target.widget(), [&] { return target.finished; }));
  EXPECT_EQ(target.suggested, "picture.png");
  EXPECT_EQ(target.received["XdndDirectSave0"], "S");
  EXPECT_EQ(target.received["image/png"], kPicture);
  // The file already there stays; the saved one takes the next free name.
  EXPECT_EQ(test_support::ReadFile(folder.Child("picture.png")), "already here");
  EXPECT_EQ(test_support::ReadFile(folder.Child("picture (2).png")), kPicture);
}

TEST_F(BrowserWindowOsrDragTest, TextDroppedOnTheViewReachesThePagesDropHandler) {
  Open("<div id=zone style='position:absolute;left:0;top:0;width:400px;height:300px'></div><script>"
       "zone.ondragover = e => e.preventDefault();"
       "zone.ondrop = e => { e.preventDefault(); document.title = 'drop ' + e.dataTransfer.getData('text/plain'); };"
       "</script>");
  DragSource source("text/plain", "dropped words");
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Placed(source.widget()); }));
  EXPECT_TRUE(DragUntil(source.widget(), View(), [&] { return recorder_.Saw("drop dropped words"); }));
}

TEST_F(BrowserWindowOsrDragTest, LocalFilesDroppedOnTheViewReachThePageThoseMissingLeftOut) {
  Open("<div id=zone style='position:absolute;left:0;top:0;width:400px;height:300px'></div><script>"
       "zone.ondragover = e => e.preventDefault();"
       "zone.ondrop = async e => { e.preventDefault(); const files = [...e.dataTransfer.files];"
       "  const texts = await Promise.all(files.map(f => f.text()));"
       "  document.title = 'files ' + files.map((f, i) => f.name + '=' + texts[i]).join(' '); };"
       "</script>");
  test_support::TempDir folder;
  test_support::WriteFile(folder.Child("present.txt"), "here");
  gchar* present = g_filename_to_uri(folder.Child("present.txt").c_str(), nullptr, nullptr);
  gchar* missing = g_filename_to_uri(folder.Child("missing.txt").c_str(), nullptr, nullptr);
  DragSource source("text/uri-list", std::string(missing) + "\r\n" + present + "\r\n");
  g_free(present);
  g_free(missing);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Placed(source.widget()); }));
  EXPECT_TRUE(DragUntil(source.widget(), View(), [&] { return recorder_.Saw("files present.txt=here"); }));
}

// The view takes a drag at first; once the page has said it takes none
// there, the drag is refused and the page hears no drop.
TEST_F(BrowserWindowOsrDragTest, ADragThePageTakesNoneOfIsRefusedByTheView) {
  Open("<script>addEventListener('drop', e => document.title = 'drop');</script>");
  DragSource source("text/plain", "words");
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Placed(source.widget()); }));
  ASSERT_TRUE(test_support::DragBetweenWidgets(source.widget(), View(), 100, 100));
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return source.ended > 0; }));
  EXPECT_EQ(source.failed, source.ended);
  EXPECT_FALSE(recorder_.Saw("drop"));
}

// A drag out of the page that comes back over it drops into the page as
// any other drag would.
TEST_F(BrowserWindowOsrDragTest, ALinkDraggedOntoItsOwnPageDropsThere) {
  Open(std::string(kLink) +
       "<div id=zone style='position:absolute;left:50px;top:80px;width:350px;height:220px'></div><script>"
       "zone.ondragover = e => e.preventDefault();"
       "zone.ondrop = e => { e.preventDefault(); document.title = 'drop ' + e.dataTransfer.getData('text/uri-list'); };"
       "</script>");
  EXPECT_TRUE(DragUntil(View(), View(), [&] { return recorder_.Saw("drop " + http_.Url("/target.html")); }));
}

}  // namespace
