/*
 * Carries a WebKit download from its signals to the client's download handler. Start ties a
 * counted record to the WebKit object, and the decide-destination signal asks the client where the
 * file goes. The answer returns through SetDestination or Cancel, which post to the UI thread and
 * do nothing once download_ is null. Progress and the end reach the client through Updated, with a
 * fresh snapshot and a new cancel callback. Finished reports before it lets go of the WebKit
 * object, since the snapshot is read from that object.
 */
#include "platform/framework/engine/download.h"

#include <webkit2/webkit2.h>

#include <atomic>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/view_hooks.h"

namespace cef_engine {
namespace {

// The first download gets 1, the next 2. The atomic counter keeps two calls at once from getting
// the same number.
uint32_t NextId() {
  static std::atomic<uint32_t> next{1};
  return next++;
}

// What a download was when the client heard of it.
class DownloadItem : public CefDownloadItem {
 public:
  struct Values {
    bool in_progress = false, complete = false, canceled = false;
    // A total of -1 means the length is not known, as before a response has come.
    int64_t received = 0, total = -1;
    uint32_t id = 0;
    std::string url, full_path, suggested_name, mime_type;
  };

  explicit DownloadItem(Values values) : values_(std::move(values)) {}

  bool IsValid() override { return true; }
  bool IsInProgress() override { return values_.in_progress; }
  bool IsComplete() override { return values_.complete; }
  bool IsCanceled() override { return values_.canceled; }
  int64_t GetReceivedBytes() override { return values_.received; }
  int64_t GetTotalBytes() override { return values_.total; }
  uint32_t GetId() override { return values_.id; }
  CefString GetURL() override { return values_.url; }
  CefString GetFullPath() override { return values_.full_path; }
  CefString GetSuggestedFileName() override { return values_.suggested_name; }
  CefString GetMimeType() override { return values_.mime_type; }

 private:
  // Never changes after construction, so an item the client keeps still shows the moment it was
  // made; newer figures come only in a newer item.
  const Values values_;

  IMPLEMENT_REFCOUNTING(DownloadItem);
};

// The client's answer to OnBeforeDownload; dropped unanswered, the download
// stops.
class BeforeDownloadCallback : public CefBeforeDownloadCallback {
 public:
  explicit BeforeDownloadCallback(CefRefPtr<Download> download) : download_(download) {}
  // Continue and the destructor both swap answered_ to true, and only the first to do so acts.
  // After a Continue the destructor finds true and leaves the download running; a second Continue
  // is ignored.
  ~BeforeDownloadCallback() override {
    if (!answered_.exchange(true))
      download_->Cancel();
  }

  void Continue(const CefString& download_path, bool show_dialog) override {
    if (!answered_.exchange(true))
      download_->SetDestination(download_path.ToString(), show_dialog);
  }

 private:
  const CefRefPtr<Download> download_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(BeforeDownloadCallback);
};

// WebKit cannot pause a download.
class DownloadItemCallback : public CefDownloadItemCallback {
 public:
  // The reference keeps the record alive for as long as the client holds the callback, even after
  // WebKit's object is gone; Cancel then finds download_ null and does nothing.
  explicit DownloadItemCallback(CefRefPtr<Download> download) : download_(download) {}

  void Cancel() override { download_->Cancel(); }
  void Pause() override {}
  void Resume() override {}

 private:
  const CefRefPtr<Download> download_;

  IMPLEMENT_REFCOUNTING(DownloadItemCallback);
};

// Gives an empty string for a null address and for one that is not a local file's. GLib allocates
// the path, so it is copied and freed here.
std::string PathOfUri(const char* uri) {
  char* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  const std::string result = path ? path : "";
  g_free(path);
  return result;
}

std::string DownloadFolder() {
  // GLib owns this string, and returns null where no download folder is set up; the home directory
  // then stands in.
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

}  // namespace

// The record holds a reference on the WebKit object while that object holds one on the record.
// Finished breaks the circle by giving up the reference taken here.
Download::Download(CefRefPtr<BrowserImpl> browser, WebKitDownload* download)
    : id_(NextId()), browser_(browser), download_(WEBKIT_DOWNLOAD(g_object_ref(download))) {}

void Download::Start(CefRefPtr<BrowserImpl> browser, WebKitDownload* download) {
  CefRefPtr<Download> self = new Download(browser, download);
  // The download keeps the framework's record of it until it goes.
  self->AddRef();
  // Forget runs when the WebKit object drops its data and releases the reference added above.
  // Until then the bare pointer given to the handlers below stays valid.
  g_object_set_data_full(G_OBJECT(download), "tillora-download", self.get(), Forget);
  g_signal_connect(download, "decide-destination", G_CALLBACK(DecideDestination), self.get());
  g_signal_connect(download, "created-destination", G_CALLBACK(CreatedDestination), self.get());
  g_signal_connect(download, "received-data", G_CALLBACK(ReceivedData), self.get());
  g_signal_connect(download, "failed", G_CALLBACK(Failed), self.get());
  g_signal_connect(download, "finished", G_CALLBACK(Finished), self.get());
}

// WebKit's signals ----------------------------------------------------------

int Download::DecideDestination(WebKitDownload*, char* suggested_name, void* self) {
  static_cast<Download*>(self)->OnDecideDestination(suggested_name ? suggested_name : "");
  // TRUE ends the signal here, so no default handler picks a place while the client's answer is
  // still on its way.
  return TRUE;
}

void Download::CreatedDestination(WebKitDownload*, char*, void* self) {
  auto* download = static_cast<Download*>(self);
  download->state_ = State::kInProgress;
  download->Updated();
}

void Download::ReceivedData(WebKitDownload*, uint64_t, void* self) { static_cast<Download*>(self)->Updated(); }

// Only notes why the download ended. WebKit emits "finished" after "failed", and that handler
// tells the client.
void Download::Failed(WebKitDownload*, void* error, void* self) {
  auto* download = static_cast<Download*>(self);
  download->state_ =
      g_error_matches(static_cast<GError*>(error), WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)
          ? State::kCanceled
          : State::kInterrupted;
}

void Download::Finished(WebKitDownload* download, void* self) {
  auto* record = static_cast<Download*>(self);
  // A state set by Failed stays as it is; only a download that met no error becomes complete.
  if (record->state_ == State::kStarting || record->state_ == State::kInProgress)
    record->state_ = State::kComplete;
  record->Updated();
  g_signal_handlers_disconnect_by_data(download, self);
  // Cleared before the unref, which may free the record. Tasks already posted, and callbacks the
  // client still holds, see the null and stop.
  record->download_ = nullptr;
  // WebKit lets the download go now; the record goes with it.
  g_object_unref(download);
}

void Download::Forget(void* self) { static_cast<Download*>(self)->Release(); }

// ------------------------------------------------------------------------------

CefRefPtr<CefDownloadHandler> Download::Handler() const {
  CefRefPtr<CefClient> client = browser_->GetClient();
  return client ? client->GetDownloadHandler() : nullptr;
}

CefRefPtr<CefDownloadItem> Download::Item() const {
  DownloadItem::Values values;
  values.id = id_;
  // An interrupted download leaves all three flags false, which is how the client tells it from a
  // cancelled one.
  values.in_progress = state_ == State::kStarting || state_ == State::kInProgress;
  values.complete = state_ == State::kComplete;
  values.canceled = state_ == State::kCanceled;
  values.suggested_name = suggested_name_;
  if (download_) {
    values.received = static_cast<int64_t>(webkit_download_get_received_data_length(download_));
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download_));
    values.url = uri ? uri : "";
    values.full_path = PathOfUri(webkit_download_get_destination(download_));
    if (WebKitURIResponse* response = webkit_download_get_response(download_)) {
      const guint64 length = webkit_uri_response_get_content_length(response);
      // WebKit gives 0 when the server named no length, so 0 becomes -1 while 2048 stays 2048.
      values.total = length ? static_cast<int64_t>(length) : -1;
      const char* mime_type = webkit_uri_response_get_mime_type(response);
      values.mime_type = mime_type ? mime_type : "";
    }
  }
  return new DownloadItem(values);
}

void Download::OnDecideDestination(const std::string& suggested_name) {
  suggested_name_ = suggested_name;
  CefRefPtr<CefDownloadHandler> handler = Handler();
  // asked_ stays false on this path, so the cancelled download's later signals send the client no
  // updates.
  if (!handler) {
    // Nobody to say where it goes.
    webkit_download_cancel(download_);
    return;
  }
  asked_ = true;
  handler->OnBeforeDownload(browser_, Item(), suggested_name, new BeforeDownloadCallback(this));
}

void Download::SetDestination(const std::string& path, bool show_dialog) {
  // Keeps the record alive until the task has run; the download may still end before that, hence
  // the check of download_ inside.
  CefRefPtr<Download> self(this);
  CefPostTask(TID_UI, base::Closure([self, path, show_dialog] {
    if (!self->download_)
      return;
    if (!show_dialog) {
      // With an empty path and the suggested name "a.pdf", the file becomes "a.pdf" in the
      // download folder.
      self->Choose(path.empty() ? DownloadFolder() + "/" + self->suggested_name_ : path);
      return;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::kSave;
    request.overwrite_prompt = true;
    // With the dialog, the client's path is only the proposal; the dialog's answer decides.
    request.default_path = path.empty() ? self->suggested_name_ : path;
    auto done = [self](const FileDialogAnswer& answer) {
      if (answer.paths.empty())
        self->Cancel();
      else
        self->Choose(answer.paths.front());
    };
    // Without a dialog hook, the empty answer takes the same way as a user who cancels, so the
    // download does not wait for ever.
    if (const auto& run = GetViewHooks().run_file_dialog)
      run(request, done);
    else
      done(FileDialogAnswer());
  }));
}

void Download::Choose(const std::string& path) {
  // The dialog can be answered after the download has ended.
  if (!download_)
    return;
  // A file address needs an absolute path, so a relative one is resolved against the current
  // directory: "a.txt" in /tmp becomes /tmp/a.txt.
  char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  // The client, or the user in the dialog, chose this very file.
  webkit_download_set_allow_overwrite(download_, TRUE);
  if (uri)
    webkit_download_set_destination(download_, uri);
  else
    webkit_download_cancel(download_);
  g_free(uri);
  g_free(absolute);
}

// Sets no state itself: WebKit answers the cancel with its "failed" signal, where Failed turns the
// error into kCanceled.
void Download::Cancel() {
  CefRefPtr<Download> self(this);
  CefPostTask(TID_UI, base::Closure([self] {
    if (self->download_)
      webkit_download_cancel(self->download_);
  }));
}

// Silent until the client has been asked through OnBeforeDownload. The handler is looked up anew
// for each update.
void Download::Updated() {
  CefRefPtr<CefDownloadHandler> handler = asked_ ? Handler() : nullptr;
  if (handler)
    handler->OnDownloadUpdated(browser_, Item(), new DownloadItemCallback(this));
}

}  // namespace cef_engine
