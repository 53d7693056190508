/*
 * Answers CEF's questions about a DOM node from a stored description, not from the live element.
 * Tag and attribute names are kept in lower case, so lookups lower the caller's name first.
 */
#include "platform/framework/renderer/dom_node_impl.h"

#include <algorithm>
#include <cctype>

namespace cef_internal {
namespace {

std::string Lower(std::string text) {
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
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

bool DomNodeImpl::IsEditable() {
  if (element_.content_editable || element_.tag == "textarea")
    return true;
  // Types not in the list count as text, an empty or unknown one included: "text" and "date" are
  // editable, "checkbox" is not.
  return element_.tag == "input" && !IsNonTextInputType(element_.type);
}

bool DomNodeImpl::IsFormControlElement() {
  return element_.tag == "input" || element_.tag == "textarea" || element_.tag == "select" || element_.tag == "button";
}

CefString DomNodeImpl::GetFormControlElementType() {
  return IsFormControlElement() ? CefString(element_.type) : CefString();
}

bool DomNodeImpl::IsSame(CefRefPtr<CefDOMNode> that) {
  // Assumes every CefDOMNode passed in is a DomNodeImpl. The comparison is by tag and attributes,
  // as no reference to the element is kept.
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
  // A missing attribute and an empty one both give an empty string; HasElementAttribute tells them
  // apart.
  return it == element_.attributes.end() ? CefString() : CefString(it->second);
}

}  // namespace cef_internal
