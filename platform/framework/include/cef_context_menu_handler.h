#pragma once

#include <string>
#include <utility>
#include <vector>

#include "include/cef_browser.h"
#include "include/internal/cef_window_info.h"

// The framework's own menu commands; a client's own run from
// MENU_ID_USER_FIRST to MENU_ID_USER_LAST.
enum cef_menu_id_t {
  MENU_ID_BACK = 100,
  MENU_ID_FORWARD = 101,
  MENU_ID_RELOAD = 102,
  MENU_ID_RELOAD_NOCACHE = 103,
  MENU_ID_STOPLOAD = 104,
  MENU_ID_UNDO = 110,
  MENU_ID_REDO = 111,
  MENU_ID_CUT = 112,
  MENU_ID_COPY = 113,
  MENU_ID_PASTE = 114,
  MENU_ID_DELETE = 115,
  MENU_ID_SELECT_ALL = 116,
  MENU_ID_FIND = 130,
  MENU_ID_PRINT = 131,
  MENU_ID_VIEW_SOURCE = 132,
  MENU_ID_USER_FIRST = 26500,
  MENU_ID_USER_LAST = 28500,
};

// The items of a context menu.
class CefMenuModel : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefMenuModel> Create();

  bool Clear();
  int GetCount() { return static_cast<int>(items_.size()); }
  bool AddSeparator();
  bool AddItem(int command_id, const CefString& label);
  int GetCommandIdAt(int index);
  CefString GetLabelAt(int index);

 private:
  CefMenuModel() = default;

  // A separator has command id -1.
  std::vector<std::pair<int, CefString>> items_;

  IMPLEMENT_REFCOUNTING(CefMenuModel);
};

// Where the menu was asked for.
class CefContextMenuParams : public virtual CefBaseRefCounted {
 public:
  virtual int GetXCoord() = 0;
  virtual int GetYCoord() = 0;
  virtual int GetTypeFlags() = 0;
  virtual CefString GetLinkUrl() = 0;
  virtual CefString GetPageUrl() = 0;
  virtual CefString GetFrameUrl() = 0;
  virtual CefString GetSelectionText() = 0;
  virtual bool IsEditable() = 0;
};

// Ends a context menu that the client shows itself: the command chosen, or
// none. UI thread.
class CefRunContextMenuCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int command_id, cef_event_flags_t event_flags) = 0;
  virtual void Cancel() = 0;
};

class CefContextMenuHandler : public virtual CefBaseRefCounted {
 public:
  // Change `model`; clearing it shows no menu.
  virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
    (void)browser, (void)frame, (void)params, (void)model;
  }
  // True: the client shows the menu itself and ends it through `callback`;
  // false shows the framework's menu.
  virtual bool RunContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model,
                              CefRefPtr<CefRunContextMenuCallback> callback) {
    (void)browser, (void)frame, (void)params, (void)model, (void)callback;
    return false;
  }
  // True when the client carried the command out; false leaves it to the
  // framework.
  virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) {
    (void)browser, (void)frame, (void)params, (void)command_id, (void)event_flags;
    return false;
  }
  virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    (void)browser, (void)frame;
  }
};
