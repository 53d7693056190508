// What a context menu is in the framework's terms, made from WebKit's: the
// place it was asked for and its items as the framework's commands; and
// WebKit's menu made again from the items a client leaves. UI thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "include/cef_context_menu_handler.h"
#include "platform/framework/ipc/menu_place.h"

typedef union _GdkEvent GdkEvent;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;

namespace cef_engine {

// What the renderer added to the menu; a menu without it is the main
// frame's, with nothing selected.
ipc::MenuPlace ReadMenuPlace(WebKitContextMenu* menu);

CefRefPtr<CefContextMenuParams> MakeContextMenuParams(const GdkEvent* event, WebKitHitTestResult* hit,
                                                      const ipc::MenuPlace& place, bool in_sub_frame,
                                                      const std::string& page_url);
// WebKit's items that the framework has commands for, in their order.
CefRefPtr<CefMenuModel> ModelOf(WebKitContextMenu* menu);
// Replaces WebKit's items with the model's; `chosen` hears the command of
// the item chosen.
void ShowModelIn(WebKitContextMenu* menu, CefRefPtr<CefMenuModel> model, std::function<void(int)> chosen);

// Ends a menu the client shows itself, once: `done` hears the command
// chosen, or -1 for none (also when the callback goes unanswered).
class RunContextMenuCallback : public CefRunContextMenuCallback {
 public:
  explicit RunContextMenuCallback(std::function<void(int command_id, int event_flags)> done);
  ~RunContextMenuCallback() override;

  // Any thread; `done` runs on the UI thread.
  void Continue(int command_id, cef_event_flags_t event_flags) override;
  void Cancel() override;
  // The menu is not the client's to end after all: `done` never runs.
  void Drop();

 private:
  void End(int command_id, int event_flags);

  std::mutex mutex_;
  std::function<void(int, int)> done_;

  IMPLEMENT_REFCOUNTING(RunContextMenuCallback);
};

}  // namespace cef_engine
