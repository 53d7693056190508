#include "platform/framework/engine/browser_impl.h"

#include <algorithm>
#include <mutex>

#include "include/base/cef_logging.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_registry.h"
#include "platform/framework/engine/dialog_callback.h"
#include "platform/framework/engine/pdf_writer.h"
#include "platform/framework/engine/request_context_impl.h"
#include "platform/framework/engine/resource_job.h"
#include "platform/framework/engine/subprocess_path.h"
#include "platform/text/url.h"
#include "platform/framework/engine/view_hooks.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/src/framework_state.h"

namespace cef_engine {
namespace {

std::mutex g_registry_mutex;
std::map<int, BrowserImpl*> g_browsers;
int g_next_browser_id = 1;

int NextBrowserId() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  return g_next_browser_id++;
}

// Frame identifiers use all 64 bits: the browser in the high half, and a low
// half that is never below 2^31, so every consumer handles the full range.
int64_t MakeFrameId(int browser_id, uint32_t number) {
  return (static_cast<int64_t>(browser_id) << 32) | static_cast<int64_t>(0x80000000u + number);
}

// The extension of `context` that a chrome-extension:// URL names, or null.
CefRefPtr<CefExtension> ExtensionOf(CefRefPtr<CefRequestContext> context, const std::string& url) {
  const std::optional<platform::url::Url> parsed = platform::url::Parse(url);
  auto* impl = dynamic_cast<RequestContextImpl*>(context.get());
  if (!impl || !parsed || parsed->scheme != "chrome-extension")
    return nullptr;
  return impl->FindExtension(parsed->host);
}

constexpr double kPointsPerMicrometre = 72.0 / 25400.0;

PdfLayout LayoutFor(const CefPdfPrintSettings& settings, const std::string& title) {
  PdfLayout layout;
  if (settings.page_width > 0 && settings.page_height > 0) {
    layout.page_width = settings.page_width * kPointsPerMicrometre;
    layout.page_height = settings.page_height * kPointsPerMicrometre;
  }
  if (settings.landscape)
    std::swap(layout.page_width, layout.page_height);
  layout.header_footer = settings.header_footer_enabled != 0;
  layout.title = settings.header_footer_title.empty() ? title : settings.header_footer_title.ToString();
  layout.url = settings.header_footer_url.ToString();
  return layout;
}

// FILE thread.
bool WritePdf(const std::string& path, const std::string& pdf) {
  CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForFile(path);
  return writer && writer->Write(pdf.data(), 1, pdf.size()) == pdf.size() && writer->Flush() == 0;
}

FileDialogRequest::Kind DialogKind(FileDialogMode mode) {
  using Kind = FileDialogRequest::Kind;
  switch (mode & FILE_DIALOG_TYPE_MASK) {
    case FILE_DIALOG_OPEN_MULTIPLE:
      return Kind::kOpenMultiple;
    case FILE_DIALOG_OPEN_FOLDER:
      return Kind::kOpenFolder;
    case FILE_DIALOG_SAVE:
      return Kind::kSave;
    default:
      return Kind::kOpen;
  }
}

CefRefPtr<CefRequest> RequestFor(const std::string& url, cef_resource_type_t type) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetResourceType(type);
  return request;
}

}  // namespace

BrowserImpl::BrowserImpl(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                         const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context,
                         bool is_popup, CefWindowHandle opener)
    : identifier_(NextBrowserId()),
      window_info_(window_info),
      client_(client),
      settings_(settings),
      request_context_(request_context ? request_context : CefRequestContext::GetGlobalContext()),
      is_popup_(is_popup),
      opener_(opener) {
  if (settings.windowless_frame_rate > 0)
    windowless_frame_rate_ = settings.windowless_frame_rate;
}

CefRefPtr<BrowserImpl> BrowserImpl::Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                           const std::string& url, const CefBrowserSettings& settings,
                                           CefRefPtr<CefRequestContext> request_context, bool is_popup,
                                           CefWindowHandle opener) {
  CefRefPtr<BrowserImpl> browser =
      new BrowserImpl(window_info, client, settings, request_context, is_popup, opener);
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    g_browsers[browser->identifier_] = browser.get();
  }
  browser->Start(url);
  return browser;
}

CefRefPtr<BrowserImpl> BrowserImpl::FromIdentifier(int identifier) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  auto it = g_browsers.find(identifier);
  return it == g_browsers.end() ? nullptr : CefRefPtr<BrowserImpl>(it->second);
}

std::vector<CefRefPtr<BrowserImpl>> BrowserImpl::All() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  std::vector<CefRefPtr<BrowserImpl>> browsers;
  for (const auto& entry : g_browsers)
    browsers.emplace_back(entry.second);
  return browsers;
}

void DestroyAllBrowsers() {
  for (auto& browser : BrowserImpl::All())
    browser->Destroy();
}

CefRefPtr<CefClient> BrowserImpl::Client() const {
  std::lock_guard<std::mutex> lock(client_mutex_);
  return client_;
}

void BrowserImpl::Start(const std::string& url) {
  extension_ = ExtensionOf(request_context_, url);
  main_frame_ = CreateFrame(0, std::string());
  if (!window_info_.windowless_rendering_enabled && window_info_.parent_view && GetViewHooks().create_view) {
    view_ = GetViewHooks().create_view(
        window_info_.parent_view, CefRect(window_info_.x, window_info_.y, window_info_.width, window_info_.height),
        window_info_.hidden != 0, nullptr);
  }
  if (Client()) {
    if (CefRefPtr<CefLifeSpanHandler> life_span = Client()->GetLifeSpanHandler())
      life_span->OnAfterCreated(this);
  }
  if (!url.empty() && !closed_)
    Navigate(main_frame_, RequestFor(url, RT_MAIN_FRAME), TT_EXPLICIT);
}

CefRefPtr<FrameImpl> BrowserImpl::CreateFrame(int64_t parent, const std::string& name) {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  CefRefPtr<FrameImpl> frame = new FrameImpl(this, MakeFrameId(identifier_, next_frame_number_++), parent, name);
  frames_[frame->GetIdentifier()] = frame;
  return frame;
}

CefRefPtr<FrameImpl> BrowserImpl::FindFrame(int64_t identifier) {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second;
}

bool BrowserImpl::EnsureRenderer() {
  if (renderer_)
    return true;
  CefRefPtr<CefApp> application;
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    application = state.application;
  }
  CefRefPtr<CefBrowserProcessHandler> process_handler =
      application ? application->GetBrowserProcessHandler() : nullptr;
  if (process_handler) {
    CefRefPtr<CefCommandLine> child_command_line = CefCommandLine::CreateCommandLine();
    child_command_line->SetProgram(SubprocessPath());
    child_command_line->AppendSwitchWithValue("type", "renderer");
    process_handler->OnBeforeChildProcessLaunch(child_command_line);
  }
  scoped_refptr<RendererHost> renderer = new RendererHost(this);
  if (!renderer->Launch(SubprocessPath())) {
    renderer->Close();
    return false;
  }
  renderer_ = renderer;
  CefRefPtr<CefListValue> extra_info = CefListValue::Create();
  if (process_handler)
    process_handler->OnRenderProcessThreadCreated(extra_info);
  ipc::MessageWriter init(ipc::kRenderThreadInit);
  ipc::WriteList(init, extra_info);
  renderer_->Send(init.Take());
  renderer_->Send(ipc::MessageWriter(ipc::kBrowserCreated).Int32(identifier_).Bool(is_popup_).Take());
  return true;
}

bool BrowserImpl::SendToRenderer(const ipc::Message& message) {
  scoped_refptr<RendererHost> renderer;
  if (CefCurrentlyOn(TID_UI)) {
    renderer = renderer_;
  } else {
    // Off the UI thread the renderer may be replaced at any moment; hop over
    // so the message goes to whichever renderer the browser has then.
    CefRefPtr<BrowserImpl> self(this);
    return CefPostTask(TID_UI, base::Closure([self, message] { self->SendToRenderer(message); }));
  }
  return renderer && renderer->Send(message);
}

// Navigation ---------------------------------------------------------------

void BrowserImpl::Navigate(CefRefPtr<FrameImpl> frame, CefRefPtr<CefRequest> request,
                           cef_transition_type_t transition) {
  if (closed_ || !frame || !frame->IsValid())
    return;
  request->SetTransitionType(transition);
  if (Client()) {
    if (CefRefPtr<CefRequestHandler> handler = Client()->GetRequestHandler()) {
      if (handler->OnBeforeBrowse(this, frame, request, false))
        return;
    }
  }
  AbortPendingLoad(frame);
  const uint64_t load_id = next_load_id_++;
  PendingLoad& pending = pending_loads_[frame->GetIdentifier()];
  pending = PendingLoad();
  pending.id = load_id;
  pending.request = request;
  pending.transition = transition;
  pending.from_history = history_navigation_;
  history_navigation_ = false;
  UpdateLoadingState();

  CefRefPtr<BrowserImpl> self(this);
  StartResourceLoad(this, frame, request, [self, frame, load_id](const LoadResult& result) {
    self->OnLoadDone(frame, load_id, result);
  });
}

void BrowserImpl::AbortPendingLoad(CefRefPtr<FrameImpl> frame) {
  auto it = pending_loads_.find(frame->GetIdentifier());
  if (it == pending_loads_.end())
    return;
  const bool committed = it->second.committed;
  const std::string url = it->second.request ? it->second.request->GetURL().ToString() : std::string();
  pending_loads_.erase(it);
  if (committed || !Client())
    return;
  if (CefRefPtr<CefLoadHandler> load = Client()->GetLoadHandler())
    load->OnLoadError(this, frame, ERR_ABORTED, ErrorText(ERR_ABORTED), url);
}

void BrowserImpl::OnLoadDone(CefRefPtr<FrameImpl> frame, uint64_t load_id, const LoadResult& result) {
  auto it = pending_loads_.find(frame->GetIdentifier());
  if (closed_ || it == pending_loads_.end() || it->second.id != load_id)
    return;  // Superseded or closed meanwhile.
  if (result.error != ERR_NONE) {
    pending_loads_.erase(it);
    if (Client()) {
      if (CefRefPtr<CefLoadHandler> load = Client()->GetLoadHandler())
        load->OnLoadError(this, frame, result.error, ErrorText(result.error), result.url);
    }
    UpdateLoadingState();
    return;
  }
  it->second.http_status = result.status;
  Commit(frame, result.url, result.body);
}

void BrowserImpl::CommitString(CefRefPtr<FrameImpl> frame, const std::string& html, const std::string& url) {
  if (closed_ || !frame->IsValid())
    return;
  AbortPendingLoad(frame);
  PendingLoad& pending = pending_loads_[frame->GetIdentifier()];
  pending = PendingLoad();
  pending.id = next_load_id_++;
  pending.request = RequestFor(url, frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME);
  pending.http_status = 200;
  UpdateLoadingState();
  Commit(frame, url, html);
}

void BrowserImpl::Commit(CefRefPtr<FrameImpl> frame, const std::string& url, const std::string& html) {
  PendingLoad& pending = pending_loads_[frame->GetIdentifier()];
  pending.committed = true;
  if (!EnsureRenderer()) {
    pending_loads_.erase(frame->GetIdentifier());
    if (CefRefPtr<CefLoadHandler> load = Client() ? Client()->GetLoadHandler() : nullptr)
      load->OnLoadError(this, frame, ERR_FAILED, ErrorText(ERR_FAILED), url);
    UpdateLoadingState();
    return;
  }
  if (frame->IsMain()) {
    std::vector<CefRefPtr<FrameImpl>> children;
    {
      std::lock_guard<std::mutex> lock(frames_mutex_);
      for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second != main_frame_) {
          children.push_back(it->second);
          it = frames_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& child : children) {
      pending_loads_.erase(child->GetIdentifier());
      child->Detach();
    }
    if (!pending.from_history && pending.transition != TT_RELOAD) {
      if (!history_.empty())
        history_.resize(history_index_ + 1);
      history_.push_back(url);
      history_index_ = history_.size() - 1;
    }
  }
  frame->SetDocument(url, html);
  // The client's callbacks below may start another navigation of the frame,
  // which replaces this pending load.
  const cef_transition_type_t transition = pending.transition;
  const int http_status = pending.http_status;
  const uint64_t load_id = pending.id;
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefDisplayHandler> display = client->GetDisplayHandler())
      display->OnAddressChange(this, frame, url);
    if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
      load->OnLoadStart(this, frame, transition);
  }
  auto still_pending = pending_loads_.find(frame->GetIdentifier());
  if (closed_ || still_pending == pending_loads_.end() || still_pending->second.id != load_id)
    return;
  SendToRenderer(ipc::MessageWriter(ipc::kCommitDocument)
                     .Int32(identifier_)
                     .Int64(frame->GetIdentifier())
                     .Int64(frame->parent_identifier())
                     .String(frame->GetName())
                     .String(url)
                     .String(html)
                     .Int32(http_status)
                     .Take());
}

void BrowserImpl::FinishLoad(CefRefPtr<FrameImpl> frame) {
  auto it = pending_loads_.find(frame->GetIdentifier());
  if (it == pending_loads_.end() || !it->second.committed)
    return;
  const int status = it->second.http_status;
  pending_loads_.erase(it);
  if (Client()) {
    if (CefRefPtr<CefLoadHandler> load = Client()->GetLoadHandler())
      load->OnLoadEnd(this, frame, status);
  }
  UpdateLoadingState();
}

void BrowserImpl::UpdateLoadingState() {
  const bool loading = !pending_loads_.empty();
  if (loading == is_loading_ || closed_)
    return;
  is_loading_ = loading;
  if (Client()) {
    if (CefRefPtr<CefLoadHandler> load = Client()->GetLoadHandler())
      load->OnLoadingStateChange(this, loading, CanGoBack(), CanGoForward());
  }
}

void BrowserImpl::NavigateMainFrame(const std::string& url, cef_transition_type_t transition, int flags) {
  CefRefPtr<CefRequest> request = RequestFor(url, RT_MAIN_FRAME);
  request->SetFlags(flags);
  Navigate(main_frame_, request, transition);
}

bool BrowserImpl::CanGoBack() { return history_index_ > 0 && !history_.empty(); }

void BrowserImpl::GoBack() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<BrowserImpl> self(this);
    CefPostTask(TID_UI, base::Closure([self] { self->GoBack(); }));
    return;
  }
  if (!CanGoBack())
    return;
  --history_index_;
  history_navigation_ = true;
  NavigateMainFrame(history_[history_index_], TT_EXPLICIT, UR_FLAG_NONE);
}

bool BrowserImpl::CanGoForward() { return history_index_ + 1 < history_.size(); }

void BrowserImpl::GoForward() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<BrowserImpl> self(this);
    CefPostTask(TID_UI, base::Closure([self] { self->GoForward(); }));
    return;
  }
  if (!CanGoForward())
    return;
  ++history_index_;
  history_navigation_ = true;
  NavigateMainFrame(history_[history_index_], TT_EXPLICIT, UR_FLAG_NONE);
}

bool BrowserImpl::IsLoading() { return is_loading_; }

void BrowserImpl::Reload() {
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self] {
    self->NavigateMainFrame(self->main_frame_->GetURL(), TT_RELOAD, UR_FLAG_NONE);
  }));
}

void BrowserImpl::ReloadIgnoreCache() {
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self] {
    self->NavigateMainFrame(self->main_frame_->GetURL(), TT_RELOAD, UR_FLAG_SKIP_CACHE);
  }));
}

void BrowserImpl::StopLoad() {
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self] {
    std::vector<CefRefPtr<FrameImpl>> frames;
    for (const auto& entry : self->pending_loads_) {
      if (CefRefPtr<FrameImpl> frame = self->FindFrame(entry.first))
        frames.push_back(frame);
    }
    for (auto& frame : frames)
      self->AbortPendingLoad(frame);
    self->UpdateLoadingState();
  }));
}

// Frames and messages -------------------------------------------------------

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) { return that && that->GetIdentifier() == identifier_; }

bool BrowserImpl::HasDocument() { return main_frame_ && !main_frame_->GetURL().empty(); }

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  return closed_ ? nullptr : main_frame_;
}

CefRefPtr<CefFrame> BrowserImpl::GetFocusedFrame() { return GetMainFrame(); }

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64_t identifier) { return FindFrame(identifier); }

size_t BrowserImpl::GetFrameCount() {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  return frames_.size();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  identifiers.clear();
  for (const auto& entry : frames_)
    identifiers.push_back(entry.first);
}

bool BrowserImpl::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER || !message)
    return false;
  ipc::MessageWriter writer(ipc::kProcessMessageToRenderer);
  writer.Int32(identifier_);
  ipc::WriteProcessMessage(writer, message);
  return SendToRenderer(writer.Take());
}

void BrowserImpl::OnRendererMessage(const ipc::Message& message) {
  if (closed_)
    return;
  ipc::MessageReader reader(message);
  switch (message.kind) {
    case ipc::kProcessMessageToBrowser:
      OnProcessMessageFromRenderer(reader);
      break;
    case ipc::kConsoleMessage:
      OnConsoleMessage(reader);
      break;
    case ipc::kRunDialog:
      OnRunDialog(reader);
      break;
    case ipc::kOpenPopup:
      OnOpenPopup(reader);
      break;
    case ipc::kTitleChanged:
      OnTitleChanged(reader);
      break;
    case ipc::kNavigate:
      OnNavigateRequest(reader);
      break;
    case ipc::kLoadSubframe:
      OnLoadSubframe(reader);
      break;
    case ipc::kFetchResource:
      OnFetchResource(reader);
      break;
    case ipc::kDocumentLoaded:
      OnDocumentLoaded(reader);
      break;
    default:
      LOG(WARNING) << "unknown renderer message " << message.kind;
      break;
  }
}

void BrowserImpl::OnProcessMessageFromRenderer(ipc::MessageReader& reader) {
  int32_t browser_id;
  int64_t frame_id;
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id))
    return;
  CefRefPtr<CefProcessMessage> message = ipc::ReadProcessMessage(reader);
  if (message && Client())
    Client()->OnProcessMessageReceived(this, PID_RENDERER, message);
}

void BrowserImpl::OnConsoleMessage(ipc::MessageReader& reader) {
  int32_t browser_id, level, line;
  int64_t frame_id;
  std::string text, source;
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.Int32(level) || !reader.String(text) ||
      !reader.String(source) || !reader.Int32(line))
    return;
  CefRefPtr<CefDisplayHandler> display = Client() ? Client()->GetDisplayHandler() : nullptr;
  if (!display || !display->OnConsoleMessage(this, text, source, line))
    LOG(INFO) << "CONSOLE: " << text << " (" << source << ":" << line << ")";
}

void BrowserImpl::OnRunDialog(ipc::MessageReader& reader) {
  int32_t request_id, browser_id, dialog_type;
  int64_t frame_id;
  std::string text, default_prompt, origin_url;
  if (!reader.Int32(request_id) || !reader.Int32(browser_id) || !reader.Int64(frame_id) ||
      !reader.Int32(dialog_type) || !reader.String(text) || !reader.String(default_prompt) ||
      !reader.String(origin_url))
    return;
  CefRefPtr<CefJSDialogCallback> callback = new DialogCallback(renderer_, request_id);
  CefRefPtr<CefJSDialogHandler> handler = Client() ? Client()->GetJSDialogHandler() : nullptr;
  bool suppress = false;
  const bool handled =
      handler && handler->OnJSDialog(this, origin_url, static_cast<cef_jsdialog_type_t>(dialog_type), text,
                                     default_prompt, callback, suppress);
  // This engine has no dialogs of its own: an unhandled one ends cancelled.
  if (!handled)
    callback->Continue(false, CefString());
}

void BrowserImpl::OnOpenPopup(ipc::MessageReader& reader) {
  int32_t browser_id;
  int64_t frame_id;
  std::string target_url, target_name;
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.String(target_url) ||
      !reader.String(target_name))
    return;
  CefRefPtr<CefFrame> frame = FindFrame(frame_id);
  CefWindowInfo window_info;
  CefRefPtr<CefClient> client = Client();
  CefBrowserSettings settings = settings_;
  CefPopupFeatures features;
  bool no_javascript_access = false;
  CefRefPtr<CefLifeSpanHandler> life_span = Client() ? Client()->GetLifeSpanHandler() : nullptr;
  if (life_span && life_span->OnBeforePopup(this, frame, target_url, target_name, WOD_NEW_FOREGROUND_TAB, true,
                                            features, window_info, client, settings, &no_javascript_access))
    return;
  Create(window_info, client, target_url, settings, request_context_, true, view_);
}

void BrowserImpl::OnTitleChanged(ipc::MessageReader& reader) {
  int32_t browser_id;
  std::string title;
  if (!reader.Int32(browser_id) || !reader.String(title) || !Client())
    return;
  if (CefRefPtr<CefDisplayHandler> display = Client()->GetDisplayHandler())
    display->OnTitleChange(this, title);
}

void BrowserImpl::OnNavigateRequest(ipc::MessageReader& reader) {
  int32_t browser_id;
  int64_t frame_id;
  std::string url;
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.String(url))
    return;
  if (CefRefPtr<FrameImpl> frame = FindFrame(frame_id))
    Navigate(frame, RequestFor(url, frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME), TT_LINK);
}

void BrowserImpl::OnLoadSubframe(ipc::MessageReader& reader) {
  int32_t browser_id;
  int64_t parent_id;
  std::string url, name;
  if (!reader.Int32(browser_id) || !reader.Int64(parent_id) || !reader.String(url) || !reader.String(name) ||
      !FindFrame(parent_id))
    return;
  CefRefPtr<FrameImpl> frame = CreateFrame(parent_id, name);
  Navigate(frame, RequestFor(url, RT_SUB_FRAME), TT_AUTO_SUBFRAME);
}

void BrowserImpl::OnFetchResource(ipc::MessageReader& reader) {
  int32_t request_id, browser_id;
  int64_t frame_id;
  std::string url;
  if (!reader.Int32(request_id) || !reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.String(url))
    return;
  CefRefPtr<BrowserImpl> self(this);
  StartResourceLoad(this, FindFrame(frame_id), RequestFor(url, RT_SCRIPT), [self, request_id](const LoadResult& r) {
    self->SendToRenderer(ipc::MessageWriter(ipc::kResourceResponse)
                             .Int32(request_id)
                             .Int32(r.error != ERR_NONE ? r.error : r.status)
                             .String(r.mime_type)
                             .String(r.body)
                             .Take());
  });
}

void BrowserImpl::OnDocumentLoaded(ipc::MessageReader& reader) {
  int32_t browser_id;
  int64_t frame_id;
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id))
    return;
  if (CefRefPtr<FrameImpl> frame = FindFrame(frame_id))
    FinishLoad(frame);
}

void BrowserImpl::OnRendererTerminated(cef_termination_status_t status) {
  if (renderer_) {
    renderer_->Close();
    renderer_ = nullptr;
  }
  pending_loads_.clear();
  UpdateLoadingState();
  if (Client()) {
    if (CefRefPtr<CefRequestHandler> handler = Client()->GetRequestHandler())
      handler->OnRenderProcessTerminated(this, status);
  }
}

// Host ------------------------------------------------------------------------

void BrowserImpl::CloseBrowser(bool force_close) {
  CefRefPtr<BrowserImpl> self(this);
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Closure([self, force_close] { self->CloseBrowser(force_close); }));
    return;
  }
  if (closed_)
    return;
  CefRefPtr<CefLifeSpanHandler> life_span = Client() ? Client()->GetLifeSpanHandler() : nullptr;
  // A client that answers true closes its window itself; the browser goes
  // with the window's view.
  if (life_span && life_span->DoClose(this))
    return;
  Destroy();
}

void BrowserImpl::Destroy() {
  if (closed_)
    return;
  closed_ = true;
  pending_loads_.clear();
  if (renderer_) {
    renderer_->Send(ipc::MessageWriter(ipc::kBrowserDestroyed).Int32(identifier_).Take());
    renderer_->Close();
    renderer_ = nullptr;
  }
  std::map<int64_t, CefRefPtr<FrameImpl>> frames;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    frames.swap(frames_);
  }
  for (auto& entry : frames)
    entry.second->Detach();
  if (devtools_) {
    devtools_->GetHost()->CloseBrowser(true);
    devtools_ = nullptr;
  }
  if (view_ && GetViewHooks().destroy_view)
    GetViewHooks().destroy_view(view_);
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    g_browsers.erase(identifier_);
  }
  CefRefPtr<BrowserImpl> self(this);  // The client may drop the last other reference.
  CefRefPtr<CefClient> client;
  {
    std::lock_guard<std::mutex> lock(client_mutex_);
    client.swap(client_);
  }
  if (client) {
    if (CefRefPtr<CefLifeSpanHandler> life_span = client->GetLifeSpanHandler())
      life_span->OnBeforeClose(this);
  }
}

void BrowserImpl::SetFocus(bool focus) { (void)focus; }

double BrowserImpl::GetZoomLevel() { return zoom_level_; }

void BrowserImpl::SetZoomLevel(double zoom_level) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<BrowserImpl> self(this);
    CefPostTask(TID_UI, base::Closure([self, zoom_level] { self->SetZoomLevel(zoom_level); }));
    return;
  }
  zoom_level_ = zoom_level;
}

void BrowserImpl::Print() {
  cef_internal::FrameworkState& state = cef_internal::State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.print_requests.push_back(identifier_);
}

void BrowserImpl::PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                             CefRefPtr<CefPdfPrintCallback> callback) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<BrowserImpl> self(this);
    CefPostTask(TID_UI,
                base::Closure([self, path, settings, callback] { self->PrintToPDF(path, settings, callback); }));
    return;
  }
  CefRefPtr<FrameImpl> frame = main_frame_;
  const std::string source = frame ? frame->Source() : std::string();
  const PdfLayout layout = LayoutFor(settings, DocumentTitle(source));
  const std::string file = path.ToString();
  CefPostTask(TID_FILE, base::Closure([source, layout, file, callback] {
    const bool ok = WritePdf(file, MakeTextPdf(DocumentText(source), layout));
    if (callback)
      CefPostTask(TID_UI, base::Closure([callback, file, ok] { callback->OnPdfPrintFinished(file, ok); }));
  }));
}

void BrowserImpl::RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                                const std::vector<CefString>& accept_filters, int selected_accept_filter,
                                CefRefPtr<CefRunFileDialogCallback> callback) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<BrowserImpl> self(this);
    CefPostTask(TID_UI, base::Closure([self, mode, title, default_file_path, accept_filters, selected_accept_filter,
                                       callback] {
      self->RunFileDialog(mode, title, default_file_path, accept_filters, selected_accept_filter, callback);
    }));
    return;
  }
  FileDialogRequest request;
  request.kind = DialogKind(mode);
  request.overwrite_prompt = (mode & FILE_DIALOG_OVERWRITEPROMPT_FLAG) != 0;
  request.title = title.ToString();
  request.default_path = default_file_path.ToString();
  for (const CefString& filter : accept_filters)
    request.accept_filters.push_back(filter.ToString());
  request.selected_accept_filter = selected_accept_filter;
  auto done = [callback](const FileDialogAnswer& answer) {
    if (!callback)
      return;
    std::vector<CefString> paths(answer.paths.begin(), answer.paths.end());
    callback->OnFileDialogDismissed(answer.selected_accept_filter, paths);
  };
  // The call returns before the callback runs, as with a panel shown as a
  // sheet.
  CefPostTask(TID_UI, base::Closure([request, done] {
    if (const auto& run = GetViewHooks().run_file_dialog) {
      run(request, done);
      return;
    }
    FileDialogAnswer dismissed;
    dismissed.selected_accept_filter = request.selected_accept_filter;
    done(dismissed);
  }));
}

void BrowserImpl::ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings, const CefPoint&) {
  if (HasDevTools())
    return;
  devtools_ = Create(window_info, client, "about:blank", settings, request_context_, true, view_);
}

void BrowserImpl::CloseDevTools() {
  if (!devtools_)
    return;
  devtools_->GetHost()->CloseBrowser(true);
  devtools_ = nullptr;
}

bool BrowserImpl::HasDevTools() {
  auto* devtools = static_cast<BrowserImpl*>(devtools_.get());
  return devtools && !devtools->IsClosed();
}

void BrowserImpl::SetMouseCursorChangeDisabled(bool disabled) { cursor_change_disabled_ = disabled; }

bool BrowserImpl::IsMouseCursorChangeDisabled() { return cursor_change_disabled_; }

void BrowserImpl::WasHidden(bool hidden) { hidden_ = hidden; }

int BrowserImpl::GetWindowlessFrameRate() { return windowless_frame_rate_; }

void BrowserImpl::SetWindowlessFrameRate(int frame_rate) {
  windowless_frame_rate_ = std::clamp(frame_rate, 1, 60);
}

void BrowserImpl::SetAccessibilityState(cef_state_t accessibility_state) {
  accessibility_state_ = accessibility_state;
}

void BrowserImpl::SetAutoResizeEnabled(bool, const CefSize&, const CefSize&) {}

void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  CefRefPtr<CefKeyboardHandler> keyboard = Client() ? Client()->GetKeyboardHandler() : nullptr;
  if (!keyboard)
    return;
  bool is_keyboard_shortcut = false;
  if (!keyboard->OnPreKeyEvent(this, event, nullptr, &is_keyboard_shortcut))
    keyboard->OnKeyEvent(this, event, nullptr);
}

}  // namespace cef_engine
