#pragma once

#include <string>
#include <utility>
#include <vector>

#include "include/cef_browser.h"
#include "include/internal/cef_window_info.h"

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

class CefContextMenuHandler : public virtual CefBaseRefCounted {
 public:
  // Change `model`; clearing it shows no menu.
  virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
    (void)browser, (void)frame, (void)params, (void)model;
  }
  virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) {
    (void)browser, (void)frame, (void)params, (void)command_id, (void)event_flags;
    return false;
  }
  virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    (void)browser, (void)frame;
  }
};
