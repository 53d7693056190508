#include "platform/framework/renderer/dom_node_impl.h"

#include <algorithm>
#include <cctype>

namespace cef_internal {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Input types whose control takes no typed text.
bool IsNonTextInputType(const std::string& type) {
  static const char* const kTypes[] = {"button", "submit", "reset", "image", "checkbox",
                                       "radio",  "hidden", "file",  "color", "range"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

}  // namespace

std::string DomNodeImpl::LowerAttribute(const std::string& name, const std::string& fallback) const {
  const auto it = element_.attributes.find(name);
  return it == element_.attributes.end() ? fallback : Lower(it->second);
}

bool DomNodeImpl::IsEditable() {
  const std::string editable = LowerAttribute("contenteditable", "false");
  if (editable.empty() || editable == "true" || editable == "plaintext-only")
    return true;
  if (element_.tag == "textarea")
    return true;
  return element_.tag == "input" && !IsNonTextInputType(LowerAttribute("type", "text"));
}

bool DomNodeImpl::IsFormControlElement() {
  return element_.tag == "input" || element_.tag == "textarea" || element_.tag == "select" || element_.tag == "button";
}

CefString DomNodeImpl::GetFormControlElementType() {
  if (element_.tag == "input")
    return LowerAttribute("type", "text");
  if (element_.tag == "button")
    return LowerAttribute("type", "submit");
  if (element_.tag == "textarea")
    return "textarea";
  if (element_.tag == "select")
    return element_.attributes.count("multiple") ? "select-multiple" : "select-one";
  return CefString();
}

bool DomNodeImpl::IsSame(CefRefPtr<CefDOMNode> that) {
  auto* other = static_cast<DomNodeImpl*>(that.get());
  return other && other->element_.tag == element_.tag && other->element_.attributes == element_.attributes;
}

CefString DomNodeImpl::GetElementTagName() {
  std::string tag = element_.tag;
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::toupper(c); });
  return tag;
}

bool DomNodeImpl::HasElementAttribute(const CefString& attr_name) {
  return element_.attributes.count(Lower(attr_name.ToString())) != 0;
}

CefString DomNodeImpl::GetElementAttribute(const CefString& attr_name) {
  const auto it = element_.attributes.find(Lower(attr_name.ToString()));
  return it == element_.attributes.end() ? CefString() : CefString(it->second);
}

}  // namespace cef_internal
