// A picture from the main bundle's resources.
#pragma once

#include <string>

#include "include/base/cef_ref_counted.h"
#include "platform/desktop/geometry.h"

namespace platform::desktop {

class Image : public CefBaseRefCounted {
 public:
  // The PNG file "<name>.png" of the resource folder, at its own size; null
  // when there is none or it is no PNG file.
  static CefRefPtr<Image> imageNamed(const std::string& name);

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  // The size it is drawn at; setting it does not change the file.
  Size size() const { return size_; }
  void setSize(const Size& size) { size_ = size; }

 private:
  Image(std::string name, std::string path, Size size)
      : name_(std::move(name)), path_(std::move(path)), size_(size) {}

  const std::string name_;
  const std::string path_;
  Size size_;

  IMPLEMENT_REFCOUNTING(Image);
};

}  // namespace platform::desktop
