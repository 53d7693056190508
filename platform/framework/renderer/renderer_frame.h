// A frame as its renderer sees it: one WebKit frame and the script context
// of its document. Renderer thread only; calls from other threads do nothing
// (ExecuteJavaScript goes to the renderer thread first).
#pragma once

#include <string>

#include "include/cef_frame.h"
#include "include/cef_render_process_handler.h"
#include "platform/framework/renderer/v8_context_impl.h"

typedef struct _WebKitFrame WebKitFrame;
typedef struct _GObject GObject;

namespace cef_internal {

class RendererBrowser;

class RendererFrame : public CefFrame {
 public:
  // A sub-frame starts as a child of `parent_identifier` until its window
  // says otherwise.
  RendererFrame(CefRefPtr<RendererBrowser> browser, WebKitFrame* frame, int64_t identifier, int64_t parent_identifier);
  ~RendererFrame() override;

  bool IsValid() override { return frame_ != nullptr; }
  // Editing and source views belong to the browser process; nothing happens.
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  // The document's markup, or its text, as the document is now.
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadURL(const CefString& url) override;
  // Requests with their method and post data, and documents from strings,
  // come from the browser process only; nothing happens.
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadString(const CefString&, const CefString&) override {}
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_identifier_ == 0; }
  bool IsFocused() override;
  CefString GetName() override { return name_; }
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  // WebKit's own record of the frame's address, never the page's. While the
  // document's context is released, the address of the leaving document.
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

  WebKitFrame* frame() const { return frame_; }
  int64_t parent_identifier() const { return parent_identifier_; }
  CefRefPtr<V8ContextImpl> context() const { return context_; }

  // WebKit cleared the window object for a new document: the old context is
  // released, the new one made and reported to the browser process and to
  // the handler.
  void NewDocument();
  // The frame left its page, or the page went: the context is released and
  // the WebKit frame forgotten.
  void Detach();

 private:
  static void FrameGone(void* self, GObject* frame);

  bool OnRendererThread() const;
  void ReleaseContext();
  // The parent and name of a sub-frame, read from its new window before the
  // document's scripts run.
  void ReadPlace(JSGlobalContextRef ctx);
  void RunScript(const std::string& code, const std::string& script_url, int start_line);
  // Runs `function` in the framework's script world with `argument`; the
  // function's result as text.
  std::string CallInIsolatedWorld(const char* function, const std::string& argument);

  CefRefPtr<RendererBrowser> browser_;
  WebKitFrame* frame_;  // Weak; null once the frame is gone.
  const int64_t identifier_;
  int64_t parent_identifier_;
  std::string name_;
  // WebKit's address of the document the context belongs to.
  std::string document_url_;
  bool releasing_ = false;
  CefRefPtr<V8ContextImpl> context_;

  IMPLEMENT_REFCOUNTING(RendererFrame);
};

}  // namespace cef_internal
