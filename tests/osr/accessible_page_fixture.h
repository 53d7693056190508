// A windowless page with a button and a field in a real window, and its
// view's ATK object, for the tests that play assistive technology.
#pragma once

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "osr/browser_window_osr_mac.h"
#include "tests/osr/osr_window_fixture.h"
#include "tests/support/wait_until.h"

namespace accessible_page_test {


// ATK hands the state set over with a reference of its own, so the answer is kept in a local until
// the set is released.
inline bool HasState(AtkObject* object, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

// The first object of `role` below `object`, with a reference; null when
// there is none.
inline AtkObject* FindRole(AtkObject* object, AtkRole role) {
  // The walk is depth first: each child is tested before its descendants, and `object` itself is
  // not tested. The child count is read once per level, so the tree must not change during the
  // walk.
  for (gint i = 0, n = atk_object_get_n_accessible_children(object); i < n; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    if (!child)
      continue;
    // The reference taken above goes to the caller, who must release it.
    if (atk_object_get_role(child) == role)
      return child;
    AtkObject* found = FindRole(child, role);
    // `found` carries its own reference, so letting go of its parent here does not lose it.
    g_object_unref(child);
    if (found)
      return found;
  }
  return nullptr;
}

// An object without a name gives an empty string, since a std::string cannot be built from null.
inline std::string NameOf(AtkObject* object) {
  const char* name = atk_object_get_name(object);
  return name ? name : "";
}

// Runs for each property signal it is connected to; the int behind `counter` must outlive the
// connection.
inline void CountNotification(AtkObject*, AtkPropertyValues*, gpointer counter) { ++*static_cast<int*>(counter); }

class AccessiblePageTest : public osr_test::OsrWindowTest {
 protected:
  void SetUp() override {
    OsrWindowTest::SetUp();
    // With no margin, the page's coordinates are the styles' own: the button spans 50 to 170
    // across and 40 to 100 down, centre (110, 70). Each handler overwrites the title, so after a
    // full click "clicked" replaces "down ...".
    http_.Set("/page.html",
              {200, "text/html",
               "<html><body style='margin:0' onload=\"document.title='ready'\">"
               "<button id=b style='position:absolute;left:50px;top:40px;width:120px;height:60px' "
               "onmousedown=\"document.title='down ' + event.button + ' ' + event.clientX + ' ' + event.clientY\" "
               "onclick=\"document.title='clicked'\" "
               "oncontextmenu=\"document.title='menu'; return false\">Pay</button>"
               "<input id=f aria-label='Amount' style='position:absolute;left:50px;top:150px'>"
               "</body></html>"});
    Open("/page.html", platform::desktop::kWindowStyleMaskTitled);
    view_ = static_cast<platform::desktop::OpenGLView*>(browser_window_->GetWindowHandle());
    accessible_ = view_->accessible();
    ASSERT_TRUE(accessible_);
  }

  void TearDown() override {
    // Still null in tests that never call SwitchOn.
    if (button_)
      g_object_unref(button_);
    OsrWindowTest::TearDown();
  }

  void SwitchOn() {
    recorder_.browser->GetHost()->SetAccessibilityState(STATE_ENABLED);
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] {
      // The page's tree arrives some time after the state is set, so the search repeats. Once the
      // button is found it is not searched for again, which would overwrite `button_` and leak its
      // reference.
      if (!button_)
        button_ = FindRole(accessible_, ATK_ROLE_PUSH_BUTTON);
      return button_ != nullptr;
    }));
  }

  // Returns before the script has run in the page; callers wait for its effect.
  void Run(const std::string& script) { recorder_.browser->GetMainFrame()->ExecuteJavaScript(script, "", 0); }

  platform::desktop::OpenGLView* view_ = nullptr;
  AtkObject* accessible_ = nullptr;
  AtkObject* button_ = nullptr;
};

}  // namespace accessible_page_test
