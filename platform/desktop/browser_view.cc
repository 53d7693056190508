/*
 * Supplies the browser framework with views through hooks: one creates a view in its parent, one
 * removes it, and the file dialog's hook is registered along with them. The view's address serves
 * as the browser's window handle, and that is the link by which a view later finds its browser to
 * pass on keys or ask for a close.
 */
#include "platform/desktop/browser_view.h"

#include <map>
#include <mutex>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/window.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/view_hooks.h"
#include "platform/text/utf.h"

namespace platform::desktop {
namespace {

// The framework's own reference to each browser view, from creation until
// its browser ends (UI thread).
std::map<void*, CefRefPtr<View>>& HeldViews() {
  // Never destroyed, so no view is released by static destructors at process exit.
  static auto* views = new std::map<void*, CefRefPtr<View>>();
  return *views;
}

// The parent handle must be the address of a live View. The returned pointer is also the key in
// HeldViews(), by which DestroyBrowserView() finds the view again.
CefWindowHandle CreateBrowserView(CefWindowHandle parent, const CefRect& bounds, bool hidden, void* widget) {
  auto* parent_view = static_cast<View*>(parent);
  CefRefPtr<BrowserView> view = new BrowserView(MakeRect(bounds.x, bounds.y, bounds.width, bounds.height));
  if (widget)
    view->showEngineWidget(static_cast<GtkWidget*>(widget));
  view->setHidden(hidden);
  view->setAutoresizingMask(kViewWidthSizable | kViewHeightSizable);
  parent_view->addSubview(view);
  if (Window* window = parent_view->window())
    window->makeFirstResponder(view);
  HeldViews()[view.get()] = view;
  return view.get();
}

void DestroyBrowserView(CefWindowHandle handle) {
  auto it = HeldViews().find(handle);
  if (it == HeldViews().end())
    return;
  // This reference keeps the view alive through its removal once the map has let go of its own. An
  // unknown handle, or a second call for the same one, does nothing.
  CefRefPtr<View> view = it->second;
  HeldViews().erase(it);
  view->removeFromSuperview();
}

// Translates Shift, Control, Option (as Alt) and Command; other flags, such as Caps Lock, are
// dropped.
uint32_t KeyModifiers(unsigned flags) {
  uint32_t modifiers = EVENTFLAG_NONE;
  if (flags & kEventModifierFlagShift)
    modifiers |= EVENTFLAG_SHIFT_DOWN;
  if (flags & kEventModifierFlagControl)
    modifiers |= EVENTFLAG_CONTROL_DOWN;
  if (flags & kEventModifierFlagOption)
    modifiers |= EVENTFLAG_ALT_DOWN;
  if (flags & kEventModifierFlagCommand)
    modifiers |= EVENTFLAG_COMMAND_DOWN;
  return modifiers;
}

CefKeyEvent ToKeyEvent(const Event& event) {
  CefKeyEvent key_event;
  // Anything but KeyDown is sent as a key up, so only key events may be passed in.
  key_event.type = event.type == EventType::KeyDown ? KEYEVENT_RAWKEYDOWN : KEYEVENT_KEYUP;
  key_event.modifiers = KeyModifiers(event.modifierFlags);
  key_event.windows_key_code = event.keyCode;
  key_event.native_key_code = event.keyCode;
  const std::u16string text = text::EncodeUtf16(text::DecodeUtf8(event.characters));
  // Takes the first UTF-16 unit: "a" gives 0x61, a key without text gives 0.
  key_event.character = key_event.unmodified_character = text.empty() ? 0 : text[0];
  return key_event;
}

}  // namespace

CefRefPtr<CefBrowser> BrowserView::browser() const {
  for (auto& browser : cef_engine::BrowserImpl::All()) {
    // Searched anew on each call, so no pointer to an ended browser is kept.
    if (browser->GetWindowHandle() == this)
      return browser.get();
  }
  return nullptr;
}

void BrowserView::keyDown(const Event& event) {
  if (CefRefPtr<CefBrowser> shown = browser())
    shown->GetHost()->SendKeyEvent(ToKeyEvent(event));
}

void BrowserView::keyUp(const Event& event) {
  if (CefRefPtr<CefBrowser> shown = browser())
    shown->GetHost()->SendKeyEvent(ToKeyEvent(event));
}

// Closing right here would take the view out of the hierarchy being torn
// down, so the close waits for the next turn of the main loop.
void BrowserView::viewWillTearDown() {
  CefRefPtr<CefBrowser> shown = browser();
  if (!shown)
    return;
  // The task holds the browser, not the view, which may be gone by then. True forces the close, so
  // the page cannot hold it up with an unload prompt.
  CefPostTask(TID_UI, base::Closure([shown] { shown->GetHost()->CloseBrowser(true); }));
}

void InstallBrowserViews() {
  static std::once_flag once;
  std::call_once(once, [] { cef_engine::SetViewHooks({CreateBrowserView, DestroyBrowserView, RunFileDialog}); });
}

}  // namespace platform::desktop
