#include "platform/framework/engine/frame_impl.h"

#include <cctype>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/ipc/protocol.h"

namespace cef_engine {

FrameImpl::FrameImpl(BrowserImpl* browser, int64_t identifier, int64_t parent_identifier, const std::string& name)
    : identifier_(identifier), parent_identifier_(parent_identifier), name_(name), browser_(browser) {}

CefRefPtr<BrowserImpl> FrameImpl::Browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

bool FrameImpl::IsValid() { return Browser() != nullptr; }

void FrameImpl::ViewSource() {}

void FrameImpl::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  const std::string source = Source();
  CefPostTask(TID_UI, base::Closure([visitor, source] { visitor->Visit(source); }));
}

void FrameImpl::GetText(CefRefPtr<CefStringVisitor> visitor) {
  const std::string text = DocumentText(Source());
  CefPostTask(TID_UI, base::Closure([visitor, text] { visitor->Visit(text); }));
}

void FrameImpl::LoadURL(const CefString& url) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  CefRefPtr<FrameImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self, request] {
    if (CefRefPtr<BrowserImpl> browser = self->Browser())
      browser->Navigate(self, request, TT_EXPLICIT);
  }));
}

void FrameImpl::LoadRequest(CefRefPtr<CefRequest> request) {
  if (!request)
    return;
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  CefRefPtr<CefRequest> copy = CefRequest::Create();
  copy->Set(request->GetURL(), request->GetMethod(), request->GetPostData(), headers);
  CefRefPtr<FrameImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self, copy] {
    if (CefRefPtr<BrowserImpl> browser = self->Browser())
      browser->Navigate(self, copy, TT_EXPLICIT);
  }));
}

void FrameImpl::LoadString(const CefString& string_val, const CefString& url) {
  CefRefPtr<FrameImpl> self(this);
  const std::string html = string_val.ToString();
  const std::string address = url.ToString();
  CefPostTask(TID_UI, base::Closure([self, html, address] {
    if (CefRefPtr<BrowserImpl> browser = self->Browser())
      browser->CommitString(self, html, address);
  }));
}

void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  CefRefPtr<BrowserImpl> browser = Browser();
  if (!browser)
    return;
  browser->SendToRenderer(ipc::MessageWriter(ipc::kExecuteJavaScript)
                              .Int32(browser->GetIdentifier())
                              .Int64(identifier_)
                              .String(code.ToString())
                              .String(script_url.ToString())
                              .Int32(start_line)
                              .Take());
}

void FrameImpl::EditCommand(const std::string& command) {
  // Editing goes through the page's own command, so it acts on the page's
  // focused element like a menu item would.
  ExecuteJavaScript("document.execCommand && document.execCommand('" + command + "');", GetURL(), 0);
}

bool FrameImpl::IsFocused() {
  CefRefPtr<BrowserImpl> browser = Browser();
  return browser && browser->GetFocusedFrame().get() == this;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
  CefRefPtr<BrowserImpl> browser = Browser();
  return browser && parent_identifier_ ? browser->GetFrame(parent_identifier_) : nullptr;
}

std::string FrameImpl::Source() {
  std::lock_guard<std::mutex> lock(mutex_);
  return source_;
}

CefString FrameImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() { return Browser(); }

void FrameImpl::SetDocument(const std::string& url, const std::string& source) {
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = url;
  source_ = source;
}

void FrameImpl::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  browser_ = nullptr;
}

namespace {

bool StartsWithTag(const std::string& html, size_t pos, const char* tag) {
  for (size_t i = 0; tag[i]; ++i) {
    if (pos + i >= html.size() || std::tolower(static_cast<unsigned char>(html[pos + i])) != tag[i])
      return false;
  }
  return true;
}

void AppendDecoded(std::string& out, const std::string& html, size_t& i) {
  static const struct {
    const char* entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
  for (const auto& e : kEntities) {
    if (html.compare(i, std::char_traits<char>::length(e.entity), e.entity) == 0) {
      out += e.c;
      i += std::char_traits<char>::length(e.entity) - 1;
      return;
    }
  }
  out += html[i];
}

}  // namespace

std::string DocumentText(const std::string& html) {
  std::string out;
  bool blank = true;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      for (const char* skipped : {"script", "style", "title"}) {
        if (StartsWithTag(html, i + 1, skipped)) {
          const size_t end = html.find(std::string("</") + skipped, i);
          i = end == std::string::npos ? html.size() : end;
          break;
        }
      }
      const size_t close = html.find('>', i);
      i = close == std::string::npos ? html.size() : close;
      if (!blank)
        out += ' ';
      blank = true;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(html[i]))) {
      if (!blank)
        out += ' ';
      blank = true;
      continue;
    }
    AppendDecoded(out, html, i);
    blank = false;
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

std::string DocumentTitle(const std::string& html) {
  for (size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i + 1)) {
    if (!StartsWithTag(html, i + 1, "title"))
      continue;
    const size_t open_end = html.find('>', i);
    const size_t close = open_end == std::string::npos ? open_end : html.find("</", open_end);
    if (close == std::string::npos)
      return std::string();
    return DocumentText(html.substr(open_end + 1, close - open_end - 1));
  }
  return std::string();
}

}  // namespace cef_engine
