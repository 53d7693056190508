// A frame as its renderer sees it: the committed document and its script
// context. Renderer main thread only; calls from other threads do nothing.
#pragma once

#include <optional>
#include <string>

#include "include/cef_frame.h"
#include "include/cef_render_process_handler.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_window_info.h"
#include "platform/framework/ipc/message.h"
#include "platform/framework/renderer/html_scanner.h"
#include "platform/framework/renderer/v8_context_impl.h"

namespace cef_internal {

class RendererBrowser;
class RendererProcess;

class RendererFrame : public CefFrame {
 public:
  RendererFrame(CefRefPtr<RendererBrowser> browser,
                int64_t identifier,
                int64_t parent_identifier,
                const std::string& name);
  ~RendererFrame() override;

  bool IsValid() override { return browser_ != nullptr; }
  // Editing and source views need a real document; nothing happens.
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadURL(const CefString& url) override;
  // Documents, and requests with their method and post data, come from the
  // browser process only; nothing happens.
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadString(const CefString&, const CefString&) override {}
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_identifier_ == 0; }
  bool IsFocused() override;
  CefString GetName() override { return name_; }
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;

  int64_t parent_identifier() const { return parent_identifier_; }
  const HtmlDocument& document() const { return document_; }
  CefRefPtr<V8ContextImpl> context() const { return context_; }

  // Replaces the document: a new context, the document's scripts in order.
  void Commit(const std::string& url, const std::string& html, int http_status_code);
  // Ends the document's context, telling the handler first.
  void ReleaseContext();
  // The frame is gone from its browser.
  void Detach();

  // What the page's window, document, location and console reach.
  std::string title() const { return title_; }
  // The document has asked to be replaced (kNavigate went out).
  bool navigating_away() const { return navigating_away_; }
  void SetTitle(const std::string& title);
  // A navigation the page asked for; the handler may cancel it.
  void Navigate(const std::string& url, cef_navigation_type_t type);
  void OpenPopup(const std::string& url, const std::string& target_name);
  void AddConsoleMessage(cef_log_severity_t level, const std::string& message, const std::string& source, int line);
  // Waits for the browser process; nullopt when it cannot answer.
  struct DialogResult {
    bool success;
    std::string user_input;
  };
  std::optional<DialogResult> RunDialog(cef_jsdialog_type_t dialog_type,
                                        const std::string& message,
                                        const std::string& default_prompt_text);

 private:
  RendererProcess* process() const;
  void RunItems();
  void RunScript(const std::string& code, const std::string& url, int start_line);
  // A request the renderer waits on: its id, the browser and this frame.
  ipc::MessageWriter NewRequest(uint32_t kind, int32_t request_id) const;
  std::optional<std::string> FetchScript(const std::string& url);
  void ReportException(JSValueRef exception, const std::string& code, int start_line);
  void SendNavigate(const std::string& url);

  CefRefPtr<RendererBrowser> browser_;
  const int64_t identifier_;
  const int64_t parent_identifier_;
  const std::string name_;
  std::string url_;
  std::string html_;
  std::string title_;
  HtmlDocument document_;
  CefRefPtr<V8ContextImpl> context_;
  bool navigating_away_ = false;

  IMPLEMENT_REFCOUNTING(RendererFrame);
};

}  // namespace cef_internal
