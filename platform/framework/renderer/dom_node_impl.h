// An element of a frame's document, as the focus events report it: what the
// element was when the event came (its tag, type, attributes and whether it
// takes typed text), read from the real DOM.
#pragma once

#include <map>
#include <string>

#include "include/cef_dom.h"

namespace cef_internal {

struct ElementDescription {
  std::string tag;   // Lower case.
  std::string type;  // The element's own type property; empty when it has none.
  bool content_editable = false;
  std::map<std::string, std::string> attributes;  // Names lower case.
};

class DomNodeImpl : public CefDOMNode {
 public:
  explicit DomNodeImpl(ElementDescription element) : element_(std::move(element)) {}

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
  const ElementDescription element_;

  IMPLEMENT_REFCOUNTING(DomNodeImpl);
};

}  // namespace cef_internal
