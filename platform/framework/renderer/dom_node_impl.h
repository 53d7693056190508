// An element of a frame's document, as the focus events report it.
#pragma once

#include "include/cef_dom.h"
#include "platform/framework/renderer/html_scanner.h"

namespace cef_internal {

class DomNodeImpl : public CefDOMNode {
 public:
  explicit DomNodeImpl(const HtmlElement& element) : element_(element) {}

  cef_dom_node_type_t GetType() override { return DOM_NODE_TYPE_ELEMENT; }
  bool IsText() override { return false; }
  bool IsElement() override { return true; }
  bool IsEditable() override;
  bool IsFormControlElement() override;
  CefString GetFormControlElementType() override;
  bool IsSame(CefRefPtr<CefDOMNode> that) override;
  CefString GetName() override { return GetElementTagName(); }
  CefString GetElementTagName() override;
  bool HasElementAttribute(const CefString& attr_name) override;
  CefString GetElementAttribute(const CefString& attr_name) override;

 private:
  // The attribute as written, lower case; `fallback` when absent.
  std::string LowerAttribute(const std::string& name, const std::string& fallback) const;

  const HtmlElement element_;

  IMPLEMENT_REFCOUNTING(DomNodeImpl);
};

}  // namespace cef_internal
