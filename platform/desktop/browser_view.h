// The view of a windowed browser. The browser framework asks for one when it
// creates a browser in a parent view, and holds it until the browser ends.
// The view shows the engine's own widget over its whole area (an engine
// without one leaves the view empty). When the window that holds the view
// goes away, the browser is asked to close, so its end is reported as for
// any other close.
#pragma once

#include "include/cef_browser.h"
#include "platform/desktop/view.h"

namespace platform::desktop {

class BrowserView : public View {
 public:
  using View::View;

  // The browser shown in this view; null once it has ended.
  CefRefPtr<CefBrowser> browser() const;
  // Shows the engine's widget (a GtkWidget), held until the view goes.
  void showEngineWidget(GtkWidget* engine_widget) { setContentWidget(engine_widget); }

  // Key events go to the browser (its keyboard handler first, then the page).
  void keyDown(const Event& event) override;
  void keyUp(const Event& event) override;

  void viewWillTearDown() override;
};

// Makes the browser framework create a BrowserView for each windowed
// browser. Repeated calls do nothing more.
void InstallBrowserViews();

}  // namespace platform::desktop
