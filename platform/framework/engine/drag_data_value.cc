/*
 * Copies, reads and fills the stored strings of a drag, from which the header's inline tests work
 * out its kind.
 */
#include "platform/framework/engine/drag_data_value.h"

#include <utility>

#include "include/cef_stream.h"

namespace cef_engine {

CefRefPtr<CefDragData> DragDataValue::Clone() {
  CefRefPtr<DragDataValue> copy = new DragDataValue();
  copy->link_url_ = link_url_;
  copy->link_title_ = link_title_;
  copy->fragment_text_ = fragment_text_;
  copy->fragment_html_ = fragment_html_;
  copy->file_name_ = file_name_;
  copy->file_contents_ = file_contents_;
  copy->file_names_ = file_names_;
  return copy.get();
}

// Without a writer this returns the size, so a caller can ask first: contents of 5 bytes give 5.
// With one, it returns what the writer reports as written.
size_t DragDataValue::GetFileContents(CefRefPtr<CefStreamWriter> writer) {
  if (!writer || file_contents_.empty())
    return file_contents_.size();
  return writer->Write(file_contents_.data(), 1, file_contents_.size());
}

// Appends to what the caller's list already holds, and returns false when no paths were added.
bool DragDataValue::GetFileNames(std::vector<CefString>& names) {
  for (const std::string& name : file_names_)
    names.push_back(name);
  return !file_names_.empty();
}

// Leaves file_names_ alone, so a drag with added paths still counts as a file.
void DragDataValue::ResetFileContents() {
  file_name_.clear();
  file_contents_.clear();
}

void DragDataValue::AddFile(const CefString& path, const CefString&) { file_names_.push_back(path.ToString()); }

void DragDataValue::SetFileContents(const std::string& name, std::string bytes) {
  file_name_ = name;
  file_contents_ = std::move(bytes);
}

}  // namespace cef_engine

CefRefPtr<CefDragData> CefDragData::Create() { return new cef_engine::DragDataValue(); }
