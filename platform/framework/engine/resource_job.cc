/*
 * Carries one load through a chain of steps on the IO thread: Begin asks the client, Route picks
 * who answers, the body is collected whole, Complete filters it and Finish hands it to `done`.
 * Where a client may answer later, the step returns and a JobCallback posts the next one. Built-in
 * loads block on the network thread and post their result back. Finish and the task posted by
 * Cancel both exchange finished_, so only the first of them takes effect, and steps resumed after
 * a wait test it before going on.
 */
#include "platform/framework/engine/resource_job.h"

#include <atomic>

#include "include/cef_client.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/network_fetch.h"
#include "platform/framework/engine/request_context_impl.h"
#include "platform/framework/engine/tracing.h"
#include "platform/framework/src/framework_state.h"
#include "platform/text/url.h"

namespace cef_engine {
namespace {

// The size of one read from a resource handler and of one filter call; the buffers of this size
// lie on the stack.
constexpr size_t kChunkSize = 64 * 1024;
// A filter that neither reads nor writes this often in a row is stuck.
constexpr int kMaxIdleFilterCalls = 16;

class ResourceJob;

// Continues the job on the IO thread, once.
class JobCallback : public CefCallback, public CefRequestCallback {
 public:
  // The callback owns a reference to the job, so a load stays alive for as long as the client
  // keeps the callback and may still answer.
  JobCallback(CefRefPtr<ResourceJob> job, std::function<void(ResourceJob*, bool)> next)
      : job_(job), next_(std::move(next)) {}

  void Continue() override { Run(true); }
  void Continue(bool allow) override { Run(allow); }
  void Cancel() override { Run(false); }

 private:
  void Run(bool go_on);

  CefRefPtr<ResourceJob> job_;
  std::function<void(ResourceJob*, bool)> next_;
  std::atomic<bool> used_{false};

  IMPLEMENT_REFCOUNTING(JobCallback);
};

// The steps run one after another on the IO thread, so the plain members need no lock. The two
// atomic flags are there for what crosses threads.
class ResourceJob : public ResourceLoad {
 public:
  ResourceJob(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
              std::function<void(const LoadResult&)> done)
      : browser_(browser), frame_(frame), request_(request), done_(std::move(done)) {
    // Without a browser or a client handler_ stays null; Begin then goes straight to Route, and
    // Complete applies no filter.
    CefRefPtr<CefClient> client = browser_ ? browser_->GetClient() : nullptr;
    if (client)
      handler_ = client->GetRequestHandler();
  }

  void Cancel() override {
    // A fetch nobody waits for any more would hold the one network thread,
    // and every load behind it, until its server answered.
    given_up_->store(true);
    CefRefPtr<ResourceJob> self(this);
    CefPostTask(TID_IO, base::Closure([self] {
      // If Finish came first, `done` has already been taken and the resource handler has nothing
      // left to cancel.
      if (self->finished_.exchange(true))
        return;
      self->done_ = nullptr;
      if (self->resource_handler_)
        self->resource_handler_->Cancel();
    }));
  }

  void Begin() {
    if (!handler_) {
      Route();
      return;
    }
    CefRefPtr<CefRequestCallback> callback = new JobCallback(this, [](ResourceJob* job, bool allow) {
      if (allow)
        job->Route();
      else
        job->Fail(ERR_ABORTED);
    });
    switch (handler_->OnBeforeResourceLoad(browser_, frame_, request_, callback)) {
      case RV_CANCEL:
        Fail(ERR_ABORTED);
        break;
      case RV_CONTINUE:
        Route();
        break;
      // Nothing is scheduled here: the load rests until the client uses the callback, which holds
      // the job meanwhile.
      case RV_CONTINUE_ASYNC:
        break;
    }
  }

  // Ends the load with only an error and the URL. It goes to Finish directly, so no filter sees a
  // failure, and after the load has finished it has no effect.
  void Fail(cef_errorcode_t error) {
    LoadResult result;
    result.error = error;
    result.url = request_->GetURL().ToString();
    Finish(result);
  }

  void OnHeadersReady(bool go_on) {
    if (finished_)
      return;
    if (!go_on) {
      Fail(ERR_ABORTED);
      return;
    }
    response_ = CefResponse::Create();
    // The length the handler reports is not used: ReadBody reads until the handler says there is
    // no more.
    int64_t length = -1;
    CefString redirect;
    resource_handler_->GetResponseHeaders(response_, length, redirect);
    if (response_->GetError() != ERR_NONE) {
      Fail(response_->GetError());
      return;
    }
    TakeResponse();
    if (!redirect.empty()) {
      // A redirect needs a status in the 300s: a handler that gave 200 along with a redirect URL
      // yields 302, while 307 is kept. The body is not read and no filter runs.
      if (result_.status < 300 || result_.status > 399)
        result_.status = 302;
      result_.headers.emplace("Location", redirect.ToString());
      Finish(result_);
      return;
    }
    ReadBody();
  }

  // The handler's response as the result's status and headers.
  void TakeResponse() {
    // A handler that set no status leaves 0, which is taken as 200.
    result_.status = response_->GetStatus() ? response_->GetStatus() : 200;
    result_.status_text = response_->GetStatusText().ToString();
    result_.mime_type = response_->GetMimeType().ToString();
    result_.url = request_->GetURL().ToString();
    CefResponse::HeaderMap headers;
    response_->GetHeaderMap(headers);
    for (const auto& [name, value] : headers)
      result_.headers.emplace(name.ToString(), value.ToString());
  }

  void ReadBody() {
    // The test matters when a callback re-enters after a wait, during which the load may have been
    // cancelled.
    while (!finished_) {
      char buffer[kChunkSize];
      int read = 0;
      // A JobCallback works only once, so each read needs a new one.
      CefRefPtr<CefCallback> callback = new JobCallback(this, [](ResourceJob* job, bool go_on) {
        if (go_on)
          job->ReadBody();
        else
          job->Fail(ERR_ABORTED);
      });
      // False means the end of the body. With full reads, 150000 bytes arrive as 65536, 65536 and
      // 18928, and a fourth call returns false.
      if (!resource_handler_->ReadResponse(buffer, sizeof(buffer), read, callback)) {
        Complete(result_);
        return;
      }
      if (read <= 0)
        return;  // The handler continues the callback when it has more.
      result_.body.append(buffer, static_cast<size_t>(read));
    }
  }

 private:
  void Route() {
    if (finished_)
      return;
    // Parsed here and not in Begin, because the client may have changed the request's URL in
    // OnBeforeResourceLoad.
    const std::optional<platform::url::Url> parsed = platform::url::Parse(request_->GetURL().ToString());
    if (!parsed) {
      Fail(ERR_INVALID_URL);
      return;
    }
    const platform::url::Url& url = *parsed;
    if (handler_)
      resource_handler_ = handler_->GetResourceHandler(browser_, frame_, request_);
    if (!resource_handler_) {
      auto* context =
          browser_ ? dynamic_cast<RequestContextImpl*>(browser_->GetRequestContext().get()) : nullptr;
      CefRefPtr<CefSchemeHandlerFactory> factory = context ? context->FindSchemeHandlerFactory(url.scheme, url.host)
                                                           : SchemeRegistry::Global().Find(url.scheme, url.host);
      // A factory may still decline by creating no handler; the load then goes on to LoadBuiltIn.
      if (factory)
        resource_handler_ = factory->Create(browser_, frame_, url.scheme, request_);
    }
    if (resource_handler_) {
      CefRefPtr<CefCallback> callback =
          new JobCallback(this, [](ResourceJob* job, bool go_on) { job->OnHeadersReady(go_on); });
      // The handler may continue the callback inside this call. OnHeadersReady still runs later,
      // as a task of its own.
      if (!resource_handler_->ProcessRequest(request_, callback))
        Fail(ERR_ABORTED);
      return;
    }
    LoadBuiltIn(url);
  }

  void LoadBuiltIn(const platform::url::Url& url) {
    const std::string address = request_->GetURL().ToString();
    // The choice is made here on the IO thread; only the blocking work in `load` goes to the
    // network thread. The lambdas capture copies and not the job's members.
    std::function<LoadResult()> load;
    std::string extension_file;
    if (url.scheme == "chrome-extension") {
      if (!FindExtensionFile(url, extension_file)) {
        Fail(ERR_FILE_NOT_FOUND);
        return;
      }
      load = [extension_file, address] {
        LoadResult result = ReadFileAt(extension_file);
        // The result names the URL that was asked for, not the file on disk.
        result.url = address;
        return result;
      };
    } else if (url.scheme == "http") {
      CefRefPtr<CefRequest> request = request_;
      // Shares the flag with Cancel, which can set it while the fetch is running.
      FetchGivenUp given_up = given_up_;
      load = [request, given_up] { return FetchFromNetwork(request, given_up); };
    } else {
      // Every scheme but the two above ends here, https included, unless a handler or factory
      // answered it in Route.
      Fail(ERR_UNKNOWN_URL_SCHEME);
      return;
    }
    CefRefPtr<ResourceJob> self(this);
    const bool posted = cef_internal::PostToNetworkThread([self, load] {
      const LoadResult result = load();
      CefPostTask(TID_IO, base::Closure([self, result] { self->OnBuiltInLoaded(result); }));
    });
    // The task that would have answered will not run, so the load must fail here or `done` would
    // never be called.
    if (!posted)
      Fail(ERR_ABORTED);
  }

  // The file of a loaded extension that a chrome-extension:// URL names.
  bool FindExtensionFile(const platform::url::Url& url, std::string& file) {
    auto* context = browser_ ? dynamic_cast<RequestContextImpl*>(browser_->GetRequestContext().get()) : nullptr;
    CefRefPtr<CefExtension> extension = context ? context->FindExtension(url.host) : nullptr;
    // Decoded before the check, since `%2e%2e` shows itself as `..` only afterwards. For an
    // extension in /opt/ext, the path /img/a%20b.png gives /opt/ext/img/a b.png.
    const std::string path = platform::url::PercentDecode(url.path);
    if (!extension || platform::url::HasParentComponent(path))
      return false;
    file = extension->GetPath().ToString() + path;
    return true;
  }

  void OnBuiltInLoaded(const LoadResult& result) {
    if (finished_)
      return;
    // Gives the filter lookup in Complete a response to look at, as the resource handler's path
    // does in OnHeadersReady.
    response_ = CefResponse::Create();
    response_->SetStatus(result.status);
    response_->SetStatusText(result.status_text);
    response_->SetMimeType(result.mime_type);
    response_->SetError(result.error);
    CefResponse::HeaderMap headers;
    for (const auto& [name, value] : result.headers)
      headers.emplace(name, value);
    response_->SetHeaderMap(headers);
    Complete(result);
  }

  void Complete(LoadResult result) {
    if (result.error == ERR_NONE && handler_ && response_) {
      CefRefPtr<CefResponseFilter> filter =
          handler_->GetResourceResponseFilter(browser_, frame_, request_, response_);
      // A filter whose InitFilter returns false is left out and the body passes unchanged. One
      // that fails midway costs the whole load, so no half-filtered body is delivered.
      if (filter && filter->InitFilter() && !ApplyFilter(filter, result.body)) {
        Fail(ERR_FAILED);
        return;
      }
    }
    Finish(result);
  }

  static bool ApplyFilter(CefRefPtr<CefResponseFilter> filter, std::string& body) {
    std::string out;
    char buffer[kChunkSize];
    size_t offset = 0;
    int idle = 0;
    // With an empty body the first loop does not run, and this value makes the second one call the
    // filter at least once.
    cef_response_filter_status_t status = RESPONSE_FILTER_NEED_MORE_DATA;
    while (offset < body.size() && idle < kMaxIdleFilterCalls) {
      size_t read = 0, written = 0;
      // Input the filter leaves unread is offered again. If it takes 40000 of a 100000-byte body's
      // first 65536, the next call starts at 40000 with the remaining 60000.
      const size_t chunk = std::min(kChunkSize, body.size() - offset);
      status = filter->Filter(&body[offset], chunk, read, buffer, sizeof(buffer), written);
      if (status == RESPONSE_FILTER_ERROR)
        return false;
      out.append(buffer, written);
      // Capped so that a filter claiming more than it was given cannot push the offset past the
      // end of the body.
      offset += std::min(read, chunk);
      idle = read || written ? 0 : idle + 1;
    }
    // The end of the body: empty input until the filter has written all it holds.
    idle = 0;
    // Skipped when the filter already reported that it is done. One that keeps asking for data but
    // writes nothing is taken as finished after 16 calls.
    while (status != RESPONSE_FILTER_DONE && idle < kMaxIdleFilterCalls) {
      size_t read = 0, written = 0;
      status = filter->Filter(nullptr, 0, read, buffer, sizeof(buffer), written);
      if (status == RESPONSE_FILTER_ERROR)
        return false;
      out.append(buffer, written);
      idle = written ? 0 : idle + 1;
    }
    body.swap(out);
    return true;
  }

  void Finish(const LoadResult& result) {
    if (finished_.exchange(true))
      return;
    // Moved into a local so that whatever the function captured is released on return, even if
    // others still hold the job.
    auto done = std::move(done_);
    done(result);
  }

  CefRefPtr<BrowserImpl> browser_;
  CefRefPtr<CefFrame> frame_;
  CefRefPtr<CefRequest> request_;
  std::function<void(const LoadResult&)> done_;
  CefRefPtr<CefRequestHandler> handler_;
  CefRefPtr<CefResourceHandler> resource_handler_;
  CefRefPtr<CefResponse> response_;
  // Filled step by step from a resource handler's answers; built-in loads bring a LoadResult of
  // their own.
  LoadResult result_;
  std::atomic<bool> finished_{false};
  // Set at once on the thread that calls Cancel, while finished_ waits for the IO thread. A
  // blocked fetch can thus notice before the IO task runs.
  const std::shared_ptr<std::atomic<bool>> given_up_ = std::make_shared<std::atomic<bool>>(false);

  IMPLEMENT_REFCOUNTING(ResourceJob);
};

void JobCallback::Run(bool go_on) {
  // A client that continues twice, or continues and then cancels, has only its first answer count.
  if (used_.exchange(true))
    return;
  CefRefPtr<ResourceJob> job = job_;
  auto next = next_;
  // Handlers may answer on any thread, even from inside the call that gave
  // them the callback; the job always goes on later, on the IO thread.
  CefPostTask(TID_IO, base::Closure([job, next, go_on] { next(job.get(), go_on); }));
}

}  // namespace

CefRefPtr<ResourceLoad> StartResourceLoad(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          std::function<void(const LoadResult&)> done) {
  // The client's resource handling keys its answers by this identifier.
  static std::atomic<uint64_t> next_identifier{1};
  // Must be set before the job starts, as the client sees the request from Begin onwards. Numbers
  // start at 1 and are not reused while the process runs.
  request->SetIdentifier(next_identifier++);
  AddTraceEvent("loading", "ResourceLoad", request->GetURL().ToString());
  CefRefPtr<ResourceJob> job = new ResourceJob(browser, frame, request, std::move(done));
  // When the framework is going down nothing more runs.
  CefPostTask(TID_IO, base::Closure([job] { job->Begin(); }));
  // The caller needs this reference only to cancel: the posted task and later the callbacks keep
  // the job alive by themselves.
  return job;
}

}  // namespace cef_engine
