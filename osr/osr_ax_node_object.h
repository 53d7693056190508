// The accessible object (ATK) of one node of a windowless page: its role,
// texts, extents, parent, children, focus and the press and show-menu
// actions, which click the node's centre in the browser. It serves its
// node only while the node lives; afterwards it is defunct and answers
// nothing. Main thread.
#pragma once

#include <atk/atk.h>

#include "include/internal/cef_windowless_types.h"

namespace client {
class OsrAXNode;
}

struct _OsrAXNodeObject {
  AtkObject parent_instance;
  client::OsrAXNode* node_;  // Not owned; null once the node went.
  // The parent element or the view's object; not held, null once it went.
  AtkObject* parent_;
  // The last texts handed out, kept until asked again.
  gchar* name_;
  gchar* description_;
};

typedef struct _OsrAXNodeObject OsrAXNodeObject;

struct _OsrAXNodeObjectClass {
  AtkObjectClass parent_class;
};

typedef struct _OsrAXNodeObjectClass OsrAXNodeObjectClass;

GType osr_ax_node_object_get_type();

// A new element for `node`; the caller receives the only reference. Its
// parent is the element of the node's parent if that one has one, else the
// view's object.
OsrAXNodeObject* OsrAXNodeObjectElementWithNode(client::OsrAXNode* node);
// The node went: assistive technology hears the element is defunct.
void OsrAXNodeObjectForgetNode(OsrAXNodeObject* element);
// A click of `button` down and up at the node's centre, in the browser.
void OsrAXNodeObjectDoMouseClick(OsrAXNodeObject* element, cef_mouse_button_type_t button);
// What assistive technology hears of changes: a property of the element
// ("accessible-name", ...), a child gained at `index`, a child lost.
void OsrAXNodeObjectPropertyChanged(OsrAXNodeObject* element, const char* property);
void OsrAXNodeObjectChildAdded(OsrAXNodeObject* element, int index, OsrAXNodeObject* child);
void OsrAXNodeObjectChildRemoved(OsrAXNodeObject* element, OsrAXNodeObject* child);
