// Keys and the context menu through real X input on pages in windows of
// their own: what the client hears, in the framework's terms, and what the
// page gets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/recording_client.h"
#include "tests/support/screen_views.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_input.h"

namespace {

using test_support::RunMainLoopUntil;

constexpr int kBackspace = 0x08;
constexpr int kF5 = 0x74;
constexpr int kF12 = 0x7B;
// The exact flags expected for shift+ctrl+super+F5. Super shows up as the command flag, and the
// test compares with equality, so an extra flag in the event would fail it too.
constexpr uint32_t kShiftControlCommand = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_COMMAND_DOWN;

// Notes what the framework tells it and answers as `taken_key` and `own_menu` direct. Focus, drag,
// fullscreen and menu notices go as short texts into the inherited `events`, where the tests look
// them up by exact wording, so changing a text here means changing the tests. Keys and menus have
// lists of their own because the tests compare their fields.
class InputClient : public test_support::RecordingClient,
                    public CefKeyboardHandler,
                    public CefContextMenuHandler,
                    public CefFocusHandler,
                    public CefDragHandler {
 public:
  struct Key {
    cef_key_event_type_t type;
    int code;
    uint32_t modifiers;
    bool editable;
    char16_t character;
  };

  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }

  // Both directions are noted, so a test can check that leaving was not reported while the element
  // still fills the screen.
  void OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool fullscreen) override {
    events.push_back(fullscreen ? "fullscreen" : "windowed");
  }

  // As the shell does: links and files are refused, text may come in.
  bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data, cef_drag_operations_mask_t mask) override {
    // Builds the text the drag test waits for. A file URI offered for copy and link gives "drag
    // link +link"; plain text offered for copy gives "drag fragment". The link check comes first,
    // so data that is both counts as a link.
    events.push_back(std::string("drag ") + (data->IsLink() ? "link" : data->IsFragment() ? "fragment" : "other") +
                     ((mask & DRAG_OPERATION_LINK) ? " +link" : ""));
    // True cancels the drag. Both halves matter: text passes even when its source allows linking,
    // and data whose source does not allow linking passes whatever it is.
    return (mask & DRAG_OPERATION_LINK) && !data->IsFragment();
  }

  void OnTakeFocus(CefRefPtr<CefBrowser>, bool next) override { events.push_back(next ? "focus next" : "focus back"); }

  // Sees a key before the page does. Everything is noted first and decided afterwards, so a taken
  // key still appears in `before_page`. Returning true stops the event there; just the raw key
  // down of `taken_key` is stopped, not its key up.
  bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle os_event, bool*) override {
    // Holds for keys sent through SendKeyEvent as well, since they arrive at this same handler.
    EXPECT_TRUE(os_event);
    before_page.push_back(
        {event.type, event.windows_key_code, event.modifiers, event.focus_on_editable_field != 0, event.character});
    return event.type == KEYEVENT_RAWKEYDOWN && event.windows_key_code == taken_key;
  }
  bool OnKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle) override {
    // Called for keys the page did not handle. Key ups come without being noted, so one press adds
    // at most one code and the counts in the test stay exact.
    if (event.type == KEYEVENT_RAWKEYDOWN)
      left_by_page.push_back(event.windows_key_code);
    return false;
  }

  // The key downs of `keys` with code `code`.
  static std::vector<Key> Downs(const std::vector<Key>& keys, int code) {
    std::vector<Key> downs;
    for (const Key& key : keys) {
      // `before_page` also holds key ups with the same code, so without the type check one press
      // would count more than once.
      if (key.type == KEYEVENT_RAWKEYDOWN && key.code == code)
        downs.push_back(key);
    }
    return downs;
  }

  // As the shell does: no menu outside text fields.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    // Taken before the model is touched, so the entry shows what was offered even when the menu is
    // then cleared.
    menus.push_back({params->GetTypeFlags(), params->IsEditable(), params->GetSelectionText().ToString(),
                     params->GetFrameUrl().ToString(), frame->IsMain(), {}});
    // Separators are copied along with their ids. The keyboard walk in the right-click test
    // depends on the full list in its original order.
    for (int i = 0; i < model->GetCount(); ++i)
      menus.back().commands.push_back(model->GetCommandIdAt(i));
    // An emptied model means no menu opens, and so no dismissal is reported for it either.
    if (!params->IsEditable())
      model->Clear();
  }
  bool RunContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                      CefRefPtr<CefMenuModel>, CefRefPtr<CefRunContextMenuCallback> callback) override {
    // The callback is kept for a later answer. Returning true says that the client shows the menu
    // and will answer through it; false leaves the menu to the framework, and the callback is then
    // not stored.
    if (own_menu)
      own_menu_callback = callback;
    return own_menu;
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                            int command_id, int) override {
    events.push_back("command " + std::to_string(command_id));
    // False leaves the command to the framework. The test relies on this: after "select all" the
    // field's text really is selected.
    return false;
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override {
    events.push_back("menu dismissed");
  }

  // Windows key code whose raw key down the client keeps from the page. A test may change it
  // before sending keys.
  int taken_key = kF5;
  // Key events of every type, in the order they came, including those the client then takes.
  std::vector<Key> before_page;
  // Codes of key downs that came back unhandled. A key is absent either because the client took it
  // or because the page prevented its default.
  std::vector<int> left_by_page;

  // One context menu request as the client saw it, before any clearing.
  struct Menu {
    int flags;
    bool editable;
    std::string selection;
    std::string frame_url;
    bool main_frame;
    std::vector<int> commands;
  };
  std::vector<Menu> menus;
  bool own_menu = false;
  // Null until a menu is asked for while `own_menu` is set, so a test can poll it to learn that
  // the request came.
  CefRefPtr<CefRunContextMenuCallback> own_menu_callback;
};

// A menu shows on the display.
bool MenuShown() {
  // GTK puts a popped-up GtkMenu into a toplevel window of its own, so the search goes through the
  // toplevels for one whose child is a menu.
  bool shown = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
    // Visibility is checked because a menu's window can stay in the list, hidden, after the menu
    // closes.
    shown = shown || (gtk_widget_get_visible(GTK_WIDGET(window->data)) && child && GTK_IS_MENU(child));
  }
  // The list belongs to the caller, the windows in it do not, so just the list is freed.
  g_list_free(windows);
  return shown;
}

// Opens the test page in a real window and lets a test start once the page is idle and the window
// has the focus. Members are destroyed in reverse order, so `engine_` must stay first: the
// browser, the client, the server and the windows all go before it.
class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `browser_`
    // without checking it.
    ASSERT_TRUE(engine_.initialized());
    // The page counts the key downs it gets, and keeps F12 to itself.
    http_.Set("/", {200, "text/html",
                    "<body style='margin:0'><input id=field style='position:absolute;left:0;top:0;width:300px;"
                    "height:40px'><p style='position:absolute;left:0;top:100px;width:300px;margin:0'>plain text</p>"
                    "<script>window.seen = []; addEventListener('keydown', function(e) { seen.push(e.keyCode);"
                    " if (e.keyCode == 123) e.preventDefault(); });</script></body>"});
    // The page has to be set on the server before this, because opening the browser starts the
    // load.
    browser_ = client_->OpenIn(views_.WindowInfo(), http_.Url("/"));
    ASSERT_TRUE(browser_);
    ASSERT_TRUE(client_->WaitFor("idle"));
    // Real X key presses go to whichever window has the focus, so pressing keys earlier could send
    // them elsewhere.
    ASSERT_TRUE(views_.WaitForFocus(browser_->GetHost()->GetWindowHandle()));
  }

  // The child of the browser's window, used as the target of clicks and drags. The page has no
  // body margin and places its items absolutely, so widget coordinates match the page's: 20,20
  // falls in the 300 by 40 field, and 15,110 on the paragraph that starts at 100.
  GtkWidget* WebView() { return gtk_bin_get_child(GTK_BIN(views_.WindowOf(browser_->GetHost()->GetWindowHandle()))); }

  test_support::EngineScope engine_;
  test_support::ScreenViews views_;
  test_support::HttpFixture http_;
  CefRefPtr<InputClient> client_ = new InputClient();
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(InputTest, KeysReachTheClientBeforeThePageAndAfterItWhenThePageLeavesThem) {
  // The page's list should end as 8 for Backspace and 123 for F12. Either F5 press would add 116
  // if it got through.
  ASSERT_TRUE(test_support::PressKeys({"BackSpace", "F5", "F12", "shift+ctrl+super+F5"}));
  // F5 is the client's, twice; F12 the page keeps; Backspace it leaves.
  // The modifiers' own keys left out.
  ASSERT_TRUE(RunMainLoopUntil(
      [&] { return client_->Evaluate("seen.filter(c => [0, 16, 17, 91].indexOf(c) < 0).join()") == "8,123"; }));
  const auto backspace = InputClient::Downs(client_->before_page, kBackspace);
  const auto f5 = InputClient::Downs(client_->before_page, kF5);
  const auto f12 = InputClient::Downs(client_->before_page, kF12);
  // Fatal checks, because the entries are indexed right after.
  ASSERT_EQ(backspace.size(), 1u);
  ASSERT_EQ(f5.size(), 2u);
  ASSERT_EQ(f12.size(), 1u);
  EXPECT_EQ(backspace[0].modifiers, 0u);
  // Nothing has been clicked yet, so no text field has the focus.
  EXPECT_FALSE(backspace[0].editable);
  EXPECT_EQ(f5[0].modifiers, 0u);
  EXPECT_EQ(f5[1].modifiers, kShiftControlCommand);
  const std::vector<int>& left = client_->left_by_page;
  EXPECT_EQ(std::count(left.begin(), left.end(), kBackspace), 1);
  // F5 and F12 are both missing, for different reasons: F5 was taken before the page, while F12
  // reached the page, which prevented its default.
  EXPECT_EQ(std::count(left.begin(), left.end(), kF5), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), kF12), 0);

  // In the text field the client hears that the focus takes text, and the
  // page gets the typed letter.
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 20));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.activeElement.id") == "field"; }));
  // Drops the Backspace from the first half, so that a count of one below means the new press.
  client_->before_page.clear();
  ASSERT_TRUE(test_support::PressKeys({"a", "BackSpace"}));
  // Backspace is pressed last, so once it is here the letter before it has been noted too.
  ASSERT_TRUE(RunMainLoopUntil([&] { return InputClient::Downs(client_->before_page, kBackspace).size() == 1; }));
  const auto letter = InputClient::Downs(client_->before_page, 'A');
  ASSERT_EQ(letter.size(), 1u);
  EXPECT_TRUE(letter[0].editable);
  EXPECT_EQ(letter[0].character, u'a');
  EXPECT_TRUE(InputClient::Downs(client_->before_page, kBackspace)[0].editable);
  // The client hears a key before the page does, so the field is polled rather than read once. The
  // brackets tell an empty field from a script that gave no result.
  EXPECT_TRUE(RunMainLoopUntil(
      [&] { return client_->Evaluate("'[' + document.getElementById('field').value + ']'") == "[]"; }));
}

TEST_F(InputTest, KeysTheDesktopSendsTakeTheSameRoad) {
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 20));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.activeElement.id") == "field"; }));
  // From here the client takes B and lets F5 go.
  client_->taken_key = 'B';
  // The key code is the capital letter: for 'b' it is 'A' + 1, which is 66 or 'B'. The type is
  // left at its zero default, a raw key down. No separate character event is sent, so the typed
  // text has to come from `character`.
  for (char16_t letter : {u'a', u'b', u'c'}) {
    CefKeyEvent key;
    key.windows_key_code = 'A' + (letter - u'a');
    key.character = key.unmodified_character = letter;
    browser_->GetHost()->SendKeyEvent(key);
    key.type = KEYEVENT_KEYUP;
    browser_->GetHost()->SendKeyEvent(key);
  }
  // B was stopped before the page, so its letter is missing from the middle while its neighbours
  // on both sides arrive.
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.getElementById('field').value") == "ac"; }));
  // The client did hear of B once; its letter is missing because it was taken, not because it was
  // lost.
  EXPECT_EQ(InputClient::Downs(client_->before_page, 'B').size(), 1u);
}

TEST_F(InputTest, TabbingPastThePagesLastOrFirstFieldHandsTheFocusOn) {
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 20));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.activeElement.id") == "field"; }));
  // Inside the page, moving from one field to another, the focus stays.
  ASSERT_TRUE(client_->Evaluate("(document.body.insertAdjacentHTML('beforeend', '<input id=second>'), 'added')") ==
              "added");
  ASSERT_TRUE(test_support::PressKeys({"Tab"}));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.activeElement.id") == "second"; }));
  // Checked after the focus has arrived in the second field, so a wrong report for this move would
  // already have had its chance.
  EXPECT_FALSE(client_->Saw("focus next"));
  // The second field is the last thing that can take the focus, so this Tab has nowhere to go
  // inside the page.
  ASSERT_TRUE(test_support::PressKeys({"Tab"}));
  ASSERT_TRUE(client_->WaitFor("focus next"));
  EXPECT_FALSE(client_->Saw("focus back"));
  // Going back to the first field makes shift+Tab leave the page at its start, not step back from
  // the second field.
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 20));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.activeElement.id") == "field"; }));
  ASSERT_TRUE(test_support::PressKeys({"shift+Tab"}));
  EXPECT_TRUE(client_->WaitFor("focus back"));
}

TEST_F(InputTest, AnElementTakingTheWholeScreenTellsTheClientAsItComesAndGoes) {
  // The comma expression ends in a string, so the result confirms that the handler was installed
  // before the click.
  ASSERT_EQ(client_->Evaluate("(document.getElementById('field').onclick = () =>"
                              " document.documentElement.requestFullscreen(), 'ready')"),
            "ready");
  // Only a person's click may ask for the screen.
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 20));
  ASSERT_TRUE(client_->WaitFor("fullscreen"));
  // The client's notice and the page's own state need not change at the same moment, so the page
  // is polled.
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("!!document.fullscreenElement") == "true"; }));
  EXPECT_FALSE(client_->Saw("windowed"));
  // Ends in 0 so that the script's result is a plain value and not the promise exitFullscreen
  // returns.
  client_->Evaluate("(document.exitFullscreen(), 0)");
  EXPECT_TRUE(client_->WaitFor("windowed"));
}

TEST_F(InputTest, ALinkOpenedAsATabIsTheClientsToCancelOrElseOpensHere) {
  http_.Set("/away", {200, "text/html", "<title>away</title>"});
  const std::string away = http_.Url("/away");
  ASSERT_EQ(client_->Evaluate("(document.body.insertAdjacentHTML('beforeend', \"<a href='/away' style='position:"
                              "absolute;left:0;top:200px;font-size:40px'>away</a>\"), 'ready')"),
            "ready");
  // The first round uses the middle button with cancelling on: the client is told, and the page
  // stays where it is.
  client_->cancel_tabs = true;
  client_->Clear();
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 220, 2));
  ASSERT_TRUE(client_->WaitFor("tab " + away + " 4 gesture"));
  EXPECT_EQ(client_->Evaluate("location.pathname"), "/");

  client_->cancel_tabs = false;
  // Both rounds produce the same text, so the first one's must be gone before waiting for the
  // second.
  client_->Clear();
  // Control is held down through separate calls around the click. The release must follow, or the
  // key would stay down on the display for whatever comes next.
  ASSERT_TRUE(test_support::RunXdotool({"keydown", "ctrl"}));
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 20, 220));
  ASSERT_TRUE(test_support::RunXdotool({"keyup", "ctrl"}));
  ASSERT_TRUE(client_->WaitFor("tab " + away + " 4 gesture"));
  // With the tab not cancelled the link loads in this same browser, so this client hears the new
  // title.
  EXPECT_TRUE(client_->WaitFor("title away"));
  // rfind from position 0 tests the start of the text alone, so an event that merely contains
  // "popup" further on does not fail.
  for (const std::string& event : client_->events)
    EXPECT_NE(event.rfind("popup", 0), 0u) << event;
}

// A window of the test's own whose label can be dragged away, offering
// `target` with `actions`.
class DragSource {
 public:
  // `this` is handed to the signal handler, so the object must stay at its address for as long as
  // the window exists.
  DragSource(const char* target, GdkDragAction actions, std::string data) : data_(std::move(data)) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 700, 0);
    gtk_window_set_default_size(GTK_WINDOW(window_), 200, 100);
    // A label has no window of its own to receive button presses, so an event box around it starts
    // the drag.
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window_), box);
    // GTK keeps its own form of the target list, so a local entry is enough, and the cast is there
    // just because the field is not const.
    GtkTargetEntry entry = {const_cast<char*>(target), 0, 0};
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &entry, 1, actions);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(Give), this);
    gtk_widget_show_all(window_);
    widget_ = box;
  }
  // Destroys the box along with the window, which ends the signal that points at this object.
  ~DragSource() { gtk_widget_destroy(window_); }
  GtkWidget* widget() const { return widget_; }
  // The window manager has put it where it was asked.
  bool Placed() const {
    GdkWindow* window = gtk_widget_get_window(widget_);
    int x = 0, y = 0;
    // Before the widget is realized it has no window; x then stays 0 and the answer is false.
    if (window)
      gdk_window_get_origin(window, &x, &y);
    // At least 700 rather than exactly 700, since a window manager's frame can push the contents
    // further right.
    return x >= 700;
  }

 private:
  // Runs when the receiving side asks for the data. It answers in the type that was asked for, as
  // 8-bit units, and GTK copies the bytes.
  static void Give(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer self) {
    const std::string& data = static_cast<DragSource*>(self)->data_;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(data.data()), static_cast<int>(data.size()));
  }

  std::string data_;
  GtkWidget* window_;
  GtkWidget* widget_;
};

// Drags from `source` onto the page until the client sees `event`: on a
// busy machine the toolkit can miss a drag whose pointer moved too fast for
// it, and a person drags again.
bool DragUntilSeen(GtkWidget* source, GtkWidget* target, test_support::RecordingClient* client, const std::string& event) {
  // Tries three times at most. A drag that could not be carried out ends it at once; one that was
  // carried out but not seen is repeated.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!test_support::DragBetweenWidgets(source, target, 100, 200))
      return false;
    if (client->WaitFor(event))
      return true;
  }
  return false;
}

TEST_F(InputTest, ADragTheClientRefusesNeverReachesThePage) {
  // The page must prevent the default of dragover, or the browser would not deliver a drop to it.
  // Each drop then adds its list of types.
  ASSERT_EQ(client_->Evaluate("(window.drops = [], addEventListener('dragover', e => e.preventDefault()),"
                              " addEventListener('drop', e => { e.preventDefault(); drops.push(e.dataTransfer.types.join()); }),"
                              " 'ready')"),
            "ready");
  {
    // The block ends this source's window before the next one is put up at the same place.
    DragSource link("text/uri-list", static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK),
                    "file:///etc/hostname\r\n");
    ASSERT_TRUE(RunMainLoopUntil([&] { return link.Placed(); }));
    ASSERT_TRUE(DragUntilSeen(link.widget(), WebView(), client_.get(), "drag link +link"));
  }
  {
    DragSource text("text/plain", GDK_ACTION_COPY, "hello");
    ASSERT_TRUE(RunMainLoopUntil([&] { return text.Placed(); }));
    ASSERT_TRUE(DragUntilSeen(text.widget(), WebView(), client_.get(), "drag fragment"));
    // The text comes in; the refused link before it did not.
    EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("drops.length") == "1"; }));
    // Searched rather than compared, because the drop may carry further types beside the plain
    // text.
    EXPECT_NE(client_->Evaluate("drops[0]").find("text/plain"), std::string::npos);
  }
}

TEST_F(InputTest, ARightClickGivesTheMenuItsPlaceAndAClearedMenuShowsNothing) {
  // On plain text the client clears the menu: none shows, and none ends.
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 15, 110, 1, 2));
  // The double click selects the word under the pointer. Waiting for it matters, because the right
  // click that follows should find a selection to report.
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("String(getSelection())") == "plain"; }));
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 15, 110, 3));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->menus.size() == 1; }));
  EXPECT_FALSE(client_->menus[0].editable);
  EXPECT_FALSE(client_->menus[0].flags & CM_TYPEFLAG_EDITABLE);
  EXPECT_TRUE(client_->menus[0].flags & CM_TYPEFLAG_SELECTION);
  EXPECT_EQ(client_->menus[0].selection, "plain");
  EXPECT_TRUE(client_->menus[0].main_frame);
  EXPECT_EQ(client_->menus[0].frame_url, http_.Url("/"));
  EXPECT_FALSE(MenuShown());

  // In the text field the menu shows WebKit's editing items.
  client_->Evaluate("(document.getElementById('field').value = 'hello', 1)");
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 40, 20, 3));
  // The field is editable, so the client left the model alone and a real menu opens.
  ASSERT_TRUE(RunMainLoopUntil([&] { return MenuShown(); }));
  ASSERT_EQ(client_->menus.size(), 2u);
  EXPECT_TRUE(client_->menus[1].editable);
  EXPECT_TRUE(client_->menus[1].flags & CM_TYPEFLAG_EDITABLE);
  EXPECT_FALSE(client_->Saw("menu dismissed")) << "the cleared menu never opened";
  const std::vector<int>& commands = client_->menus[1].commands;
  for (int command : {MENU_ID_CUT, MENU_ID_COPY, MENU_ID_PASTE, MENU_ID_SELECT_ALL})
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
  // Choosing "select all" with the keyboard runs the command, then the menu
  // ends.
  const auto select_all = std::find(commands.begin(), commands.end(), MENU_ID_SELECT_ALL);
  // The keyboard passes over separators.
  std::vector<std::string> keys(static_cast<size_t>(1 + std::count_if(commands.begin(), select_all,
                                                                     [](int command) { return command >= 0; })),
                                "Down");
  // The first Down lands on the first item, so the count is one more than the items before "select
  // all". With cut, copy, paste and a separator ahead of it, three ids are not negative, which
  // gives four Downs and then Return.
  keys.push_back("Return");
  ASSERT_TRUE(test_support::PressKeys(keys));
  ASSERT_TRUE(client_->WaitFor("menu dismissed"));
  EXPECT_TRUE(client_->Saw("command " + std::to_string(MENU_ID_SELECT_ALL)));
  // The command must come before the dismissal, so the last event is checked as well as the
  // presence of both.
  EXPECT_EQ(client_->events.back(), "menu dismissed");
  EXPECT_EQ(client_->Evaluate("String(getSelection())"), "hello");
}

TEST_F(InputTest, AClientMayShowTheMenuItselfAndAnswerLater) {
  // Set before the click, because the client reads it when the menu is asked for.
  client_->own_menu = true;
  ASSERT_TRUE(test_support::ClickInWidget(WebView(), 40, 20, 3));
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->own_menu_callback != nullptr; }));
  EXPECT_FALSE(MenuShown());
  // Answers from the test body, after RunContextMenu has long returned. The chosen command and the
  // dismissal should then be reported just as for the framework's own menu.
  client_->own_menu_callback->Continue(MENU_ID_SELECT_ALL, EVENTFLAG_NONE);
  ASSERT_TRUE(client_->WaitFor("menu dismissed"));
  EXPECT_TRUE(client_->Saw("command " + std::to_string(MENU_ID_SELECT_ALL)));
}

}  // namespace
