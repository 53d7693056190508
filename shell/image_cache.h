#pragma once

#include <map>
#include <string>

#include "include/base/cef_ref_counted.h"
#include "include/cef_image.h"
#include "shell/delete_on_main_thread.h"

namespace client {

// The images the root windows share, by name. Held from any thread, it goes
// on the UI thread, where the images it keeps were made.
class ImageCache : public CefBaseRefCounted {
 public:
  ImageCache() = default;
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // CefBaseRefCounted
  void AddRef() const override { ref_count_.AddRef(); }
  bool Release() const override;
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }
  bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); }

 private:
  friend struct DeleteOnMainThread;
  ~ImageCache() = default;

  CefRefCount ref_count_;
  std::map<std::string, CefRefPtr<CefImage>> images_;
};

}  // namespace client
