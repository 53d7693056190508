// A node of a frame's document, as a renderer event reports it. The renderer
// knows elements only (their tag and attributes), not a document tree.
// Renderer main thread only.
#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

enum cef_dom_node_type_t {
  DOM_NODE_TYPE_UNSUPPORTED = 0,
  DOM_NODE_TYPE_ELEMENT,
  DOM_NODE_TYPE_ATTRIBUTE,
  DOM_NODE_TYPE_TEXT,
  DOM_NODE_TYPE_CDATA_SECTION,
  DOM_NODE_TYPE_PROCESSING_INSTRUCTIONS,
  DOM_NODE_TYPE_COMMENT,
  DOM_NODE_TYPE_DOCUMENT,
  DOM_NODE_TYPE_DOCUMENT_TYPE,
  DOM_NODE_TYPE_DOCUMENT_FRAGMENT,
};

class CefDOMNode : public virtual CefBaseRefCounted {
 public:
  virtual cef_dom_node_type_t GetType() = 0;
  virtual bool IsText() = 0;
  virtual bool IsElement() = 0;
  // Takes typed text: a text-like input, a textarea or a contenteditable
  // element.
  virtual bool IsEditable() = 0;
  // input, textarea, select or button.
  virtual bool IsFormControlElement() = 0;
  // "text", "password", "textarea", "select-one", "submit" ...; empty for
  // other elements.
  virtual CefString GetFormControlElementType() = 0;
  virtual bool IsSame(CefRefPtr<CefDOMNode> that) = 0;
  // The node name: the upper-case tag for elements.
  virtual CefString GetName() = 0;
  virtual CefString GetElementTagName() = 0;
  virtual bool HasElementAttribute(const CefString& attr_name) = 0;
  // Empty when absent.
  virtual CefString GetElementAttribute(const CefString& attr_name) = 0;
};
