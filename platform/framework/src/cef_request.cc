/*
 * Holds the parts of a request: its address, method, headers and a body made of elements. Each
 * body element is empty, a file name or a block of bytes, and changing its kind clears what it
 * held before.
 */
#include "include/cef_request.h"

#include <algorithm>
#include <cstring>

CefRefPtr<CefPostDataElement> CefPostDataElement::Create() { return new CefPostDataElement(); }

void CefPostDataElement::SetToEmpty() {
  type_ = PDE_TYPE_EMPTY;
  file_.clear();
  bytes_.clear();
}

void CefPostDataElement::SetToFile(const CefString& file_name) {
  SetToEmpty();
  type_ = PDE_TYPE_FILE;
  file_ = file_name;
}

void CefPostDataElement::SetToBytes(size_t size, const void* bytes) {
  SetToEmpty();
  type_ = PDE_TYPE_BYTES;
  const auto* data = static_cast<const unsigned char*>(bytes);
  // Null data leaves an element of the bytes type with no content.
  if (data)
    bytes_.assign(data, data + size);
}

size_t CefPostDataElement::GetBytes(size_t size, void* bytes) {
  // Copies no more than the buffer or the stored bytes allow: a 4-byte buffer for 10 stored bytes
  // gets the first 4.
  const size_t count = std::min(size, bytes_.size());
  if (bytes && count)
    std::memcpy(bytes, bytes_.data(), count);
  return count;
}

CefRefPtr<CefPostData> CefPostData::Create() { return new CefPostData(); }

bool CefPostData::RemoveElement(CefRefPtr<CefPostDataElement> element) {
  // Matches the same element object, not one with equal content.
  auto it = std::find(elements_.begin(), elements_.end(), element);
  if (it == elements_.end())
    return false;
  elements_.erase(it);
  return true;
}

bool CefPostData::AddElement(CefRefPtr<CefPostDataElement> element) {
  // Refuses null and an element already in the list.
  if (!element || std::find(elements_.begin(), elements_.end(), element) != elements_.end())
    return false;
  elements_.push_back(element);
  return true;
}

CefRefPtr<CefRequest> CefRequest::Create() { return new CefRequest(); }

void CefRequest::Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> post_data,
                     const HeaderMap& header_map) {
  url_ = url;
  method_ = method;
  // The body is shared with the caller, not copied.
  post_data_ = post_data;
  headers_ = header_map;
}
