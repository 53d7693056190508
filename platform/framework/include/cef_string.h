// The framework's string: UTF-16 inside, UTF-8 std::string and UTF-32
// std::wstring at the edges. Invalid input sequences become U+FFFD.
#pragma once

#include <string>

class CefString {
 public:
  CefString() = default;
  // The null check comes first because building a std::string from a null pointer is undefined;
  // null becomes the empty string. The constructors are not explicit, so literals and standard
  // strings convert silently in calls.
  CefString(const char* utf8) { FromString(utf8 ? std::string(utf8) : std::string()); }
  CefString(const std::string& utf8) { FromString(utf8); }
  CefString(const wchar_t* wide) { FromWString(wide ? std::wstring(wide) : std::wstring()); }
  CefString(const std::wstring& wide) { FromWString(wide); }
  CefString(const char16_t* utf16) : str_(utf16 ? utf16 : u"") {}
  CefString(const std::u16string& utf16) : str_(utf16) {}

  std::string ToString() const;
  std::wstring ToWString() const;
  const std::u16string& ToString16() const { return str_; }

  void FromString(const std::string& utf8);
  void FromWString(const std::wstring& wide);

  operator std::string() const { return ToString(); }
  operator std::wstring() const { return ToWString(); }

  bool empty() const { return str_.empty(); }
  // Counts UTF-16 code units, not characters: U+1F600 is a surrogate pair and counts as 2, though
  // it takes 4 bytes in UTF-8.
  size_t length() const { return str_.length(); }
  size_t size() const { return str_.size(); }
  const char16_t* c_str() const { return str_.c_str(); }
  void clear() { str_.clear(); }
  int compare(const CefString& other) const { return str_.compare(other.str_); }

  friend bool operator==(const CefString& a, const CefString& b) { return a.str_ == b.str_; }
  friend bool operator!=(const CefString& a, const CefString& b) { return a.str_ != b.str_; }
  // Orders by code unit, with no regard to case or locale: "Z" (0x5A) sorts before "a" (0x61). The
  // header multimaps keyed by CefString rely on this operator.
  friend bool operator<(const CefString& a, const CefString& b) { return a.str_ < b.str_; }

 private:
  std::u16string str_;
};
