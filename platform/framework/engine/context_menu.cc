/*
 * Translates a WebKit context menu into the framework's parameters and model, and a model back
 * into WebKit items. ReadMenuPlace takes what the renderer attached, MakeContextMenuParams joins
 * it with the hit test, and ModelOf keeps the items that have a command. ShowModelIn then empties
 * the WebKit menu and fills it from the model, each item carrying its command to one shared
 * function. For a menu shown by the client, RunContextMenuCallback passes on a single answer
 * instead, guarded by a mutex because it may come from another thread.
 */
#include "platform/framework/engine/context_menu.h"

#include <webkit2/webkit2.h>

#include "include/wrapper/cef_closure_task.h"

namespace cef_engine {
namespace {

struct CommandOfAction {
  WebKitContextMenuAction action;
  int command_id;
};

// WebKit's items that the framework has a command for; the others (links,
// images, media, input methods, the inspector) have no place in its model.
constexpr CommandOfAction kCommands[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, MENU_ID_BACK},    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, MENU_ID_FORWARD},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, MENU_ID_STOPLOAD},   {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, MENU_ID_RELOAD},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, MENU_ID_CUT},         {WEBKIT_CONTEXT_MENU_ACTION_COPY, MENU_ID_COPY},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, MENU_ID_PASTE},     {WEBKIT_CONTEXT_MENU_ACTION_DELETE, MENU_ID_DELETE},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, MENU_ID_SELECT_ALL},
};

// Returns 0 for an action without a command, which ModelOf takes as a sign to leave the item out;
// no entry of the table may therefore use 0.
int CommandOf(WebKitContextMenuAction action) {
  for (const CommandOfAction& entry : kCommands) {
    if (entry.action == action)
      return entry.command_id;
  }
  return 0;
}

// WebKit names its items in the user's language through their old-style
// actions only.
std::string LabelOf(WebKitContextMenuItem* item) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkAction* action = webkit_context_menu_item_get_action(item);
  // An item without an action, or an action without a label, ends up with an empty label rather
  // than a null string.
  const char* label = action ? gtk_action_get_label(action) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return label ? label : "";
}

class ContextMenuParams : public CefContextMenuParams {
 public:
  ContextMenuParams(int x, int y, int type_flags, std::string link_url, std::string page_url, std::string frame_url,
                    std::string selection)
      : x_(x),
        y_(y),
        type_flags_(type_flags),
        link_url_(std::move(link_url)),
        page_url_(std::move(page_url)),
        frame_url_(std::move(frame_url)),
        selection_(std::move(selection)) {}

  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  int GetTypeFlags() override { return type_flags_; }
  CefString GetLinkUrl() override { return link_url_; }
  CefString GetPageUrl() override { return page_url_; }
  CefString GetFrameUrl() override { return frame_url_; }
  CefString GetSelectionText() override { return selection_; }
  // Read from the type flags, so the two answers cannot disagree.
  bool IsEditable() override { return (type_flags_ & CM_TYPEFLAG_EDITABLE) != 0; }

 private:
  const int x_, y_, type_flags_;
  const std::string link_url_, page_url_, frame_url_, selection_;

  IMPLEMENT_REFCOUNTING(ContextMenuParams);
};

// The flags add up rather than exclude each other: a link in a sub-frame while text is selected
// gives FRAME, LINK and SELECTION together, and PAGE too if the hit includes the document.
int TypeFlagsOf(WebKitHitTestResult* hit, const ipc::MenuPlace& place, bool in_sub_frame) {
  int flags = CM_TYPEFLAG_NONE;
  if (webkit_hit_test_result_get_context(hit) & WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT)
    flags |= CM_TYPEFLAG_PAGE;
  if (in_sub_frame)
    flags |= CM_TYPEFLAG_FRAME;
  if (webkit_hit_test_result_context_is_link(hit))
    flags |= CM_TYPEFLAG_LINK;
  if (webkit_hit_test_result_context_is_image(hit) || webkit_hit_test_result_context_is_media(hit))
    flags |= CM_TYPEFLAG_MEDIA;
  // Either source is enough: the hit test finds a selection at the place, or the renderer sent
  // selected text along.
  if (webkit_hit_test_result_context_is_selection(hit) || !place.selection.empty())
    flags |= CM_TYPEFLAG_SELECTION;
  if (webkit_hit_test_result_context_is_editable(hit))
    flags |= CM_TYPEFLAG_EDITABLE;
  return flags;
}

// What one menu item needs when it is activated. It belongs to the item's signal connection, which
// frees it through ForgetChosen.
struct Chosen {
  std::function<void(int)> chosen;
  int command_id;
};

void Activated(GSimpleAction*, GVariant*, gpointer data) {
  auto* chosen = static_cast<Chosen*>(data);
  chosen->chosen(chosen->command_id);
}

// Runs when GLib is done with the closure, whether or not the item was ever chosen.
void ForgetChosen(gpointer data, GClosure*) { delete static_cast<Chosen*>(data); }

}  // namespace

ipc::MenuPlace ReadMenuPlace(WebKitContextMenu* menu) {
  ipc::MenuPlace place;
  // A failed read is replaced by a fresh place, so that nothing written before the failure is
  // taken for the renderer's word.
  if (!ipc::FromVariant(webkit_context_menu_get_user_data(menu), place))
    place = ipc::MenuPlace();
  return place;
}

CefRefPtr<CefContextMenuParams> MakeContextMenuParams(const GdkEvent* event, WebKitHitTestResult* hit,
                                                      const ipc::MenuPlace& place, bool in_sub_frame,
                                                      const std::string& page_url) {
  // Without an event the menu is placed at 0, 0. Fractions are cut off below: 10.7 becomes 10.
  double x = 0, y = 0;
  if (event)
    gdk_event_get_coords(event, &x, &y);
  const char* link = webkit_hit_test_result_get_link_uri(hit);
  // The frame's address falls back to the page's when the renderer named none, and a missing link
  // becomes an empty string.
  return new ContextMenuParams(static_cast<int>(x), static_cast<int>(y), TypeFlagsOf(hit, place, in_sub_frame),
                               link ? link : "", page_url, place.frame_url.empty() ? page_url : place.frame_url,
                               place.selection);
}

CefRefPtr<CefMenuModel> ModelOf(WebKitContextMenu* menu) {
  CefRefPtr<CefMenuModel> model = CefMenuModel::Create();
  // A separator is only remembered here and added once a kept item follows. Separator, Back,
  // separator, an item without a command, separator, Reload, separator thus becomes Back,
  // separator, Reload: none leads, trails or doubles.
  bool separator_due = false;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* menu_item = static_cast<WebKitContextMenuItem*>(item->data);
    if (webkit_context_menu_item_is_separator(menu_item)) {
      // Only between two items the model keeps.
      separator_due = model->GetCount() > 0;
      continue;
    }
    const int command_id = CommandOf(webkit_context_menu_item_get_stock_action(menu_item));
    if (!command_id)
      continue;
    if (separator_due)
      model->AddSeparator();
    separator_due = false;
    model->AddItem(command_id, LabelOf(menu_item));
  }
  return model;
}

void ShowModelIn(WebKitContextMenu* menu, CefRefPtr<CefMenuModel> model, std::function<void(int)> chosen) {
  // WebKit's own items go first, so the menu shows only what the model holds, including commands
  // that WebKit has no action for.
  webkit_context_menu_remove_all(menu);
  for (int i = 0; i < model->GetCount(); ++i) {
    const int command_id = model->GetCommandIdAt(i);
    // A negative command stands for a separator here, so it gets no action.
    if (command_id < 0) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
      continue;
    }
    const std::string name = "command-" + std::to_string(command_id);
    GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
    // Every item gets its own Chosen with a copy of the function, so none depends on the caller's
    // copy after this returns.
    g_signal_connect_data(action, "activate", G_CALLBACK(Activated), new Chosen{chosen, command_id}, ForgetChosen,
                          GConnectFlags(0));
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                         G_ACTION(action), model->GetLabelAt(i).ToString().c_str(), nullptr));
    // The menu item holds its own reference to the action; this gives up the one from its
    // creation.
    g_object_unref(action);
  }
}

RunContextMenuCallback::RunContextMenuCallback(std::function<void(int, int)> done) : done_(std::move(done)) {}

// Does nothing if the menu was already answered or dropped, since done_ is empty by then.
RunContextMenuCallback::~RunContextMenuCallback() { End(-1, 0); }

void RunContextMenuCallback::Continue(int command_id, cef_event_flags_t event_flags) { End(command_id, event_flags); }

void RunContextMenuCallback::Cancel() { End(-1, 0); }

void RunContextMenuCallback::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ = nullptr;
}

// Taking the function out under the lock makes the first answer win: a second one, from whichever
// thread, finds it empty and returns. It is called after the lock is released, so it may safely
// come back to this object.
void RunContextMenuCallback::End(int command_id, int event_flags) {
  std::function<void(int, int)> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(done_);
  }
  if (!done)
    return;
  if (CefCurrentlyOn(TID_UI)) {
    done(command_id, event_flags);
    return;
  }
  // The task captures the function and its arguments but not this object, because End also runs
  // from the destructor.
  CefPostTask(TID_UI, base::Closure([done, command_id, event_flags] { done(command_id, event_flags); }));
}

}  // namespace cef_engine
