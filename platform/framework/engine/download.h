// One of WebKit's downloads as the framework's client sees it: asked where
// the file goes (OnBeforeDownload), told how it gets on (OnDownloadUpdated).
// The download lives as long as WebKit's does. UI thread.
#pragma once

#include "include/cef_download_handler.h"

typedef struct _WebKitDownload WebKitDownload;

namespace cef_engine {

class BrowserImpl;

class Download : public virtual CefBaseRefCounted {
 public:
  // A download of `browser`'s page has started.
  static void Start(CefRefPtr<BrowserImpl> browser, WebKitDownload* download);

  // Where the file goes; an empty path with `show_dialog` lets the user
  // choose, an empty one without it is the user's download folder. Any
  // thread.
  void SetDestination(const std::string& path, bool show_dialog);
  // Any thread.
  void Cancel();

 private:
  enum class State { kStarting, kInProgress, kComplete, kCanceled, kInterrupted };

  Download(CefRefPtr<BrowserImpl> browser, WebKitDownload* download);

  // WebKit's signals.
  static int DecideDestination(WebKitDownload* download, char* suggested_name, void* self);
  static void CreatedDestination(WebKitDownload* download, char* destination, void* self);
  static void ReceivedData(WebKitDownload* download, uint64_t length, void* self);
  static void Failed(WebKitDownload* download, void* error, void* self);
  static void Finished(WebKitDownload* download, void* self);
  static void Forget(void* self);

  CefRefPtr<CefDownloadHandler> Handler() const;
  CefRefPtr<CefDownloadItem> Item() const;
  void OnDecideDestination(const std::string& suggested_name);
  void Choose(const std::string& path);
  void Updated();

  const uint32_t id_;
  CefRefPtr<BrowserImpl> browser_;
  WebKitDownload* download_;  // Holds this object.
  std::string suggested_name_;
  State state_ = State::kStarting;
  // The client has been asked and has not dropped the download.
  bool asked_ = false;

  IMPLEMENT_REFCOUNTING(Download);
};

}  // namespace cef_engine
