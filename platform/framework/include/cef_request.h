// A request: what a navigation or a resource load asks for.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

// Only the first value is written out and the rest count up from it, so RT_XHR is 13; inserting a
// name in the middle renumbers those after it.
enum cef_resource_type_t {
  RT_MAIN_FRAME = 0,
  RT_SUB_FRAME,
  RT_STYLESHEET,
  RT_SCRIPT,
  RT_IMAGE,
  RT_FONT_RESOURCE,
  RT_SUB_RESOURCE,
  RT_OBJECT,
  RT_MEDIA,
  RT_WORKER,
  RT_SHARED_WORKER,
  RT_PREFETCH,
  RT_FAVICON,
  RT_XHR,
};

// The numbers have gaps: 2, 5 and 6 have no name here, so the values cannot serve as a dense
// index.
enum cef_transition_type_t {
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_AUTO_SUBFRAME = 3,
  TT_MANUAL_SUBFRAME = 4,
  TT_FORM_SUBMIT = 7,
  TT_RELOAD = 8,
};

// Single bits, to be combined with | in the plain int that CefRequest::SetFlags takes.
enum cef_urlrequest_flags_t {
  UR_FLAG_NONE = 0,
  UR_FLAG_SKIP_CACHE = 1 << 0,
};

// One piece of a request body. type_ tells whether file_ or bytes_ holds the content; GetFile and
// GetBytesCount return their field's state without looking at type_, so check GetType() first.
class CefPostDataElement : public virtual CefBaseRefCounted {
 public:
  enum Type { PDE_TYPE_EMPTY = 0, PDE_TYPE_BYTES, PDE_TYPE_FILE };

  static CefRefPtr<CefPostDataElement> Create();

  bool IsReadOnly() { return false; }
  void SetToEmpty();
  void SetToFile(const CefString& file_name);
  void SetToBytes(size_t size, const void* bytes);
  Type GetType() { return type_; }
  CefString GetFile() { return file_; }
  size_t GetBytesCount() { return bytes_.size(); }
  // Copies up to `size` bytes; returns the count.
  size_t GetBytes(size_t size, void* bytes);

 private:
  CefPostDataElement() = default;

  Type type_ = PDE_TYPE_EMPTY;
  CefString file_;
  std::vector<unsigned char> bytes_;

  IMPLEMENT_REFCOUNTING(CefPostDataElement);
};

class CefPostData : public virtual CefBaseRefCounted {
 public:
  using ElementVector = std::vector<CefRefPtr<CefPostDataElement>>;

  static CefRefPtr<CefPostData> Create();

  bool IsReadOnly() { return false; }
  size_t GetElementCount() { return elements_.size(); }
  // Replaces whatever the caller's vector held. The list is a copy but its entries are the same
  // elements, so changing an element changes this post data, while adding to or erasing from the
  // list does not.
  void GetElements(ElementVector& elements) { elements = elements_; }
  bool RemoveElement(CefRefPtr<CefPostDataElement> element);
  bool AddElement(CefRefPtr<CefPostDataElement> element);
  void RemoveElements() { elements_.clear(); }

 private:
  CefPostData() = default;

  ElementVector elements_;

  IMPLEMENT_REFCOUNTING(CefPostData);
};

// Requests are read and changed on the framework's threads one at a time;
// they are not locked.
class CefRequest : public virtual CefBaseRefCounted {
 public:
  using HeaderMap = std::multimap<CefString, CefString>;

  static CefRefPtr<CefRequest> Create();

  bool IsReadOnly() { return false; }
  CefString GetURL() { return url_; }
  void SetURL(const CefString& url) { url_ = url; }
  // Unless set, POST when the request has post data and GET otherwise.
  CefString GetMethod() { return !method_.empty() ? method_ : post_data_ ? CefString("POST") : CefString("GET"); }
  // An empty method counts as unset, so passing one brings back the choice between GET and POST
  // that GetMethod makes.
  void SetMethod(const CefString& method) { method_ = method; }
  CefString GetReferrerURL() { return referrer_; }
  void SetReferrer(const CefString& referrer_url) { referrer_ = referrer_url; }
  CefRefPtr<CefPostData> GetPostData() { return post_data_; }
  // Keeps a reference, not a copy. With no method set, this also changes what GetMethod answers:
  // POST after a non-null argument, GET after null. A CefPostData without elements still gives
  // POST.
  void SetPostData(CefRefPtr<CefPostData> post_data) { post_data_ = post_data; }
  void GetHeaderMap(HeaderMap& header_map) { header_map = headers_; }
  // The whole map is replaced, not merged: to add one header, fetch the map with GetHeaderMap,
  // insert into it and set it back. Being a multimap it keeps repeated names, and names that
  // differ only in case are separate keys.
  void SetHeaderMap(const HeaderMap& header_map) { headers_ = header_map; }
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> post_data,
           const HeaderMap& header_map);
  int GetFlags() { return flags_; }
  void SetFlags(int flags) { flags_ = flags; }
  CefString GetFirstPartyForCookies() { return first_party_; }
  void SetFirstPartyForCookies(const CefString& url) { first_party_ = url; }
  cef_resource_type_t GetResourceType() { return resource_type_; }
  void SetResourceType(cef_resource_type_t type) { resource_type_ = type; }
  cef_transition_type_t GetTransitionType() { return transition_type_; }
  void SetTransitionType(cef_transition_type_t type) { transition_type_ = type; }
  uint64_t GetIdentifier() { return identifier_; }
  void SetIdentifier(uint64_t identifier) { identifier_ = identifier; }

 private:
  CefRequest() = default;

  CefString url_;
  CefString method_;
  CefString referrer_;
  CefString first_party_;
  CefRefPtr<CefPostData> post_data_;
  HeaderMap headers_;
  int flags_ = UR_FLAG_NONE;
  cef_resource_type_t resource_type_ = RT_MAIN_FRAME;
  cef_transition_type_t transition_type_ = TT_EXPLICIT;
  uint64_t identifier_ = 0;

  IMPLEMENT_REFCOUNTING(CefRequest);
};
