#pragma once

#include <cstdint>

#include "include/cef_string.h"
#include "include/base/cef_ref_counted.h"

class CefBrowser;
class CefRequest;

// Receives a frame's source or text.
class CefStringVisitor : public virtual CefBaseRefCounted {
 public:
  virtual void Visit(const CefString& string) = 0;
};

// One frame of a browser: the main frame or an <iframe>.
class CefFrame : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void Delete() = 0;
  virtual void SelectAll() = 0;
  virtual void ViewSource() = 0;
  virtual void GetSource(CefRefPtr<CefStringVisitor> visitor) = 0;
  virtual void GetText(CefRefPtr<CefStringVisitor> visitor) = 0;
  virtual void LoadURL(const CefString& url) = 0;
  // Navigates with a copy of `request`: its URL, method, headers and post
  // data.
  virtual void LoadRequest(CefRefPtr<CefRequest> request) = 0;
  virtual void LoadString(const CefString& string_val, const CefString& url) = 0;
  // May be called from any thread; the code runs in the frame's script
  // context, errors stay in the page.
  virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) = 0;
  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual CefString GetName() = 0;
  virtual int64_t GetIdentifier() = 0;
  virtual CefRefPtr<CefFrame> GetParent() = 0;
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
};
