/*
 * Carries a macOS root window from set-up to destruction. Init makes the browser-side object, then
 * the native window on the main thread, then runs an update on a separate thread, and only
 * afterwards requests the browser on the UI thread. A popup goes the other way round: the
 * framework makes its browser, and OnBrowserCreated builds the window for it. Window and browser
 * may end in either order; window_destroyed_ and browser_destroyed_ record what has gone, and the
 * owner is told once both are set.
 */
#include "shell/root_window_mac.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>

#include "include/wrapper/cef_closure_task.h"
#include "osr/browser_window_osr_mac.h"
#include "platform/desktop/application.h"
#include "platform/desktop/preferences.h"
#include "platform/desktop/screen.h"
#include "platform/update/updater.h"
#include "services/hotupdate/hot_update.h"
#include "services/scale/weigh_manager.h"
#include "shell/browser_window_std_mac.h"
#include "shell/main_context.h"
#include "shell/main_message_loop.h"
#include "shell/no_title_window.h"
#include "shell/printer_state_hook.h"
#include "shell/root_window_delegate.h"
#include "shell/temp_window_mac.h"
#include "shell/window_helper.h"
#include "services/window/window_test_runner_mac.h"

namespace client {
namespace {

using platform::desktop::Button;
using platform::desktop::MakeRect;
using platform::desktop::Point;
using platform::desktop::Rect;
using platform::desktop::Screen;
using platform::desktop::Size;
using platform::desktop::TextField;
using platform::desktop::Window;

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
constexpr double kNavigationBarHeight = 32;
// MakeWindow compares with this exact value to choose the window class, so the normal and popup
// styles must stay different.
constexpr unsigned kNormalWindowStyle =
    platform::desktop::kWindowStyleMaskClosable | platform::desktop::kWindowStyleMaskMiniaturizable;
constexpr unsigned kPopupWindowStyle =
    platform::desktop::kWindowStyleMaskTitled | platform::desktop::kWindowStyleMaskClosable |
    platform::desktop::kWindowStyleMaskMiniaturizable | platform::desktop::kWindowStyleMaskResizable |
    platform::desktop::kWindowStyleMaskUnifiedTitleAndToolbar;
const char kWindowTitle[] = "Tillora商户端";
constexpr double kButtonWidth = 72;
constexpr double kControlHeight = 22;
constexpr double kBarMargin = 8;
// Measured from the content's top edge down to the controls' lower edge. With controls 22 high
// this leaves 27 - 22 = 5 points above them and 32 - 27 = 5 below, inside the bar.
constexpr double kBarTop = 27;
// In both masks the bottom margin is the flexible one, so the bar keeps to the top edge when the
// height changes. Only the address field takes up a change in width.
constexpr unsigned kButtonAutoresizing = platform::desktop::kViewMaxXMargin | platform::desktop::kViewMinYMargin;
constexpr unsigned kAddressFieldAutoresizing =
    platform::desktop::kViewWidthSizable | platform::desktop::kViewMinYMargin;
// A saved placement smaller than this is no placement.
constexpr int kMinimumSavedSize = 100;

// Atomic because the update thread reads it while another thread may set it; null selects the real
// update.
std::atomic<RootWindowMac::HotUpdateFunction> g_hot_update{nullptr};
std::atomic<int> g_instance_count{0};

Rect VisibleFrame(const Screen* screen) { return screen ? screen->visibleFrame() : Rect(); }

// The frame origin that puts a frame of `frame_size` x points right of and
// y points below the top-left corner of `visible`.
Point PlaceInVisibleFrame(const Rect& visible, int x, int y, const Size& frame_size) {
  // The vertical axis points up, so the distance from the top has to be turned round. With a
  // visible frame at (0, 80) of height 900, y = 50 and a frame 768 high, the origin's y is 80 +
  // 900 - 50 - 768 = 162.
  return Point{visible.minX() + x, visible.minY() + visible.size.height - y - frame_size.height};
}

platform::desktop::Color ColorOf(cef_color_t argb) {
  // The alpha byte is dropped and the colour is always opaque: 0x00FF8000 becomes red 1.0, green
  // about 0.5, blue 0.
  return platform::desktop::Color{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                                  (argb & 0xFF) / 255.0f, 1.0f};
}

// A saved rectangle (top-left origin) that some screen shows and that is
// large enough to work in.
bool IsUsablePlacement(const WindowCollection& saved) {
  const Screen* main = Screen::mainScreen();
  if (!main || saved.width < kMinimumSavedSize || saved.height < kMinimumSavedSize)
    return false;
  // Converts to a bottom-left origin by the main screen's full height: on a screen 900 high, y =
  // 100 with height 600 becomes 900 - 600 - 100 = 200. Any overlap with any screen is then enough,
  // even a narrow strip.
  const Rect frame =
      MakeRect(saved.x, main->frame().size.height - saved.height - saved.y, saved.width, saved.height);
  for (const Screen* screen : Screen::screens()) {
    if (platform::desktop::RectsIntersect(frame, screen->frame()))
      return true;
  }
  return false;
}

}  // namespace

RootWindowMac::RootWindowMac() { ++g_instance_count; }

RootWindowMac::~RootWindowMac() {
  // The delegate's clean-up gives the hook back as well; this covers a root window that ends
  // without that clean-up, so the hook is not left with a deleted object.
  HandBackPrinterStateHook(this);
  --g_instance_count;
}

void RootWindowMac::SetHotUpdateForTesting(HotUpdateFunction update) { g_hot_update = update; }

int RootWindowMac::InstanceCountForTesting() { return g_instance_count; }

void RootWindowMac::Init(RootWindow::Delegate* delegate, const RootWindowConfig& config,
                         const CefBrowserSettings& settings) {
  // The fields are filled before anything is created, since CreateBrowserWindow reads with_osr_
  // and the later steps read the rest.
  browser_settings_ = settings;
  delegate_ = delegate;
  with_controls_ = config.with_controls;
  with_osr_ = config.with_osr;
  with_extension_ = config.with_extension;
  start_rect_ = config.bounds;
  CreateBrowserWindow(config.url);
  if (MainMessageLoop::Get()->RunsTasksOnCurrentThread()) {
    CreateRootWindow(settings, config.initially_hidden);
    return;
  }
  // The closure's reference keeps the root window alive until the main thread gets to it. The flag
  // is copied because config belongs to the caller and may be gone by then.
  scoped_refptr<RootWindowMac> self(this);
  const bool initially_hidden = config.initially_hidden;
  MainMessageLoop::Get()->PostClosure(
      base::Closure([self, settings, initially_hidden] { self->CreateRootWindow(settings, initially_hidden); }));
}

void RootWindowMac::InitAsPopup(RootWindow::Delegate* delegate, bool with_controls, bool with_osr,
                                const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                                CefRefPtr<CefClient>& client, CefBrowserSettings& settings) {
  delegate_ = delegate;
  with_controls_ = with_controls;
  with_osr_ = with_osr;
  is_popup_ = true;
  // Features that are not set leave their part of the rectangle untouched. CreationRect uses the
  // rectangle only when width and height are both positive, so a popup that gives just a position
  // gets the default size and place.
  if (popup_features.xSet)
    start_rect_.x = popup_features.x;
  if (popup_features.ySet)
    start_rect_.y = popup_features.y;
  if (popup_features.widthSet)
    start_rect_.width = popup_features.width;
  if (popup_features.heightSet)
    start_rect_.height = popup_features.height;
  CreateBrowserWindow(std::string());
  // The framework creates this browser itself.
  browser_requested_ = true;
  // The popup has no native window yet, so the temporary window's handle serves as its parent
  // until CreateRootWindowWithBox runs.
  browser_window_->GetPopupConfig(TempWindowMac::GetWindowHandle(), window_info, client, settings);
}

void RootWindowMac::CreateBrowserWindow(const std::string& startup_url) {
  if (!with_osr_) {
    browser_window_ = std::make_unique<BrowserWindowStdMac>(this, startup_url);
    return;
  }
  OsrRenderer::Settings settings;
  MainContext::Get()->PopulateOsrSettings(&settings);
  browser_window_ = std::make_unique<BrowserWindowOsrMac>(this, startup_url, settings);
}

CefRect RootWindowMac::CreationRect() const {
  if (start_rect_.width > 0 && start_rect_.height > 0)
    return start_rect_;
  // Centres the default size, relative to the visible frame's top-left corner: for a visible area
  // of 1440 by 875, x is 720 - 512 = 208 and y is 437.5 - 384, cut to 53. A smaller area gives
  // negative values.
  const Rect visible = VisibleFrame(Screen::mainScreen());
  return CefRect(static_cast<int>(visible.size.width * 0.5 - kDefaultWidth / 2),
                 static_cast<int>(visible.size.height * 0.5 - kDefaultHeight / 2), kDefaultWidth, kDefaultHeight);
}

CefRefPtr<Window> RootWindowMac::MakeWindow(const CefRect& rect, unsigned style) {
  // The requested size is that of the content, but the position applies to the whole frame. So the
  // frame is worked out and placed first, then turned back into the content rectangle that the
  // window constructors take.
  const Size frame_size = Window::frameRectForContentRect(MakeRect(0, 0, rect.width, rect.height), style).size;
  const Point origin = PlaceInVisibleFrame(VisibleFrame(Screen::mainScreen()), rect.x, rect.y, frame_size);
  const Rect content = Window::contentRectForFrameRect(Rect{origin, frame_size}, style);
  if (style == kNormalWindowStyle)
    return new NoTitleWindow(content, style);
  return new Window(content, style);
}

void RootWindowMac::CreateRootWindow(const CefBrowserSettings&, bool) {
  // The browser side may have ended while this call was still queued; OnBrowserWindowDestroyed
  // then sets the flag, and no window must appear.
  if (window_destroyed_)
    return;
  const CefRect rect = CreationRect();
  BuildNativeWindow(MakeWindow(rect, kNormalWindowStyle), rect.height);
  // Must be written before StartHotUpdate, because the new thread reads it without a lock.
  browser_rect_ = CefRect(0, 0, rect.width, rect.height);
  StartHotUpdate();
  // The window was made without room for the navigation bar; SetBounds adds it, so with controls a
  // content height of 768 grows to 800 and the browser keeps its full 768.
  SetBounds(rect.x, rect.y, rect.width, rect.height);
}

void RootWindowMac::CreateRootWindowWithBox(const CefBrowserSettings&, bool) {
  const CefRect rect = CreationRect();
  // No update and no browser request here: the popup's browser exists by now and only needs the
  // new content view.
  const Size content = BuildNativeWindow(MakeWindow(rect, kPopupWindowStyle), rect.height);
  browser_window_->ShowPopup(content_view_.get(), 0, 0, static_cast<size_t>(content.width),
                             static_cast<size_t>(content.height));
  SetBounds(rect.x, rect.y, rect.width, rect.height);
}

Size RootWindowMac::BuildNativeWindow(CefRefPtr<Window> window, int content_height) {
  window_ = window;
  window_->setTitle(kWindowTitle);
  platform::desktop::Application::sharedApplication()->activateIgnoringOtherApps(true);
  // The delegate keeps itself until the window's clean-up.
  new RootWindowDelegate(window_.get(), this);
  window_->setBackgroundColor(ColorOf(MainContext::Get()->GetBackgroundColor()));
  content_view_ = window_->contentView();
  Rect bounds = content_view_->bounds();
  if (!with_osr_)
    content_view_->setWantsLayer(true);
  if (with_controls_) {
    // Needs the delegate created above, which becomes the target of the bar's controls.
    BuildNavigationBar(content_height);
    bounds.size.height -= kNavigationBarHeight;
  }
  return bounds.size;
}

void RootWindowMac::BuildNavigationBar(int content_height) {
  auto* target = static_cast<RootWindowDelegate*>(window_->delegate());
  const Rect bounds = content_view_->bounds();
  const double x0 = bounds.minX() + kBarMargin;
  // Uses the height before SetBounds makes room for the bar: at 768 the controls start at y = 741,
  // and the flexible bottom margin lifts them to 773 when the content grows to 800.
  const double y = content_height - kBarTop;
  const struct {
    const char* title;
    const char* action;
    CefRefPtr<Button>* button;
  } buttons[] = {
      {"Back", "goBack:", &back_button_},
      {"Forward", "goForward:", &forward_button_},
      {"Reload", "reload:", &reload_button_},
      {"Stop", "stopLoading:", &stop_button_},
  };
  double x = x0;
  for (const auto& entry : buttons) {
    CefRefPtr<Button> button = new Button(MakeRect(x, y, kButtonWidth, kControlHeight));
    button->setTitle(entry.title);
    button->setBezelStyle(platform::desktop::kBezelStyleSmallSquare);
    button->setAutoresizingMask(kButtonAutoresizing);
    content_view_->addSubview(button);
    button->setTarget(target);
    button->setAction(entry.action);
    // The controls stay disabled until OnSetLoadingState first reports what the browser can do.
    button->setEnabled(false);
    *entry.button = button;
    x += kButtonWidth;
  }
  // With the content starting at 0, the buttons stand at 8, 80, 152 and 224, and the field starts
  // at 8 + 288 + 8 = 304. In a content 1024 wide it is 1024 - 304 - 8 = 712 wide.
  const double field_x = x0 + 4 * kButtonWidth + kBarMargin;
  url_textfield_ = new TextField(MakeRect(field_x, y, bounds.size.width - field_x - kBarMargin, kControlHeight));
  content_view_->addSubview(url_textfield_);
  url_textfield_->setAutoresizingMask(kAddressFieldAutoresizing);
  url_textfield_->setTarget(target);
  url_textfield_->setAction("takeURLStringValueFrom:");
  url_textfield_->setEnabled(false);
  url_textfield_->setWraps(false);
  url_textfield_->setScrollable(true);
}

void RootWindowMac::StartHotUpdate() {
  // The thread's reference keeps the root window alive while the update
  // runs, even when its window is closed meanwhile.
  auto* held = new scoped_refptr<RootWindowMac>(this);
  pthread_t thread;
  // Without a thread nobody else frees the held reference, so it is deleted here and the browser
  // is created without an update.
  if (pthread_create(&thread, nullptr, StartHotUpdateFunc, held) != 0) {
    delete held;
    CreateBrower(browser_rect_);
    return;
  }
  pthread_detach(thread);
}

void* RootWindowMac::StartHotUpdateFunc(void* root_window) {
  // Takes over the reference from StartHotUpdate and drops it on return. It may be the last one,
  // in which case Release still sends the deletion to the main thread.
  std::unique_ptr<scoped_refptr<RootWindowMac>> held(static_cast<scoped_refptr<RootWindowMac>*>(root_window));
  // Loaded once, so the function that is tested is also the one that is called.
  const HotUpdateFunction update = g_hot_update.load();
  if (update)
    update();
  else
    HotUpdate::GetMD5List();
  (*held)->CreateBrower((*held)->browser_rect_);
  return nullptr;
}

void RootWindowMac::CreateBrower(CefRect rect) {
  // The update thread calls this directly, so the state below is examined only after the move to
  // the UI thread.
  if (!CefCurrentlyOn(TID_UI)) {
    scoped_refptr<RootWindowMac> self(this);
    CefPostTask(TID_UI, base::Closure([self, rect] { self->CreateBrower(rect); }));
    return;
  }
  // A window that went during the update took the browser's end with it.
  if (window_destroyed_ || !browser_window_)
    return;
  // From here on a closing window waits for the browser's end; before this point
  // OnNativeWindowCleanedUp finishes the destruction by itself.
  browser_requested_ = true;
  browser_window_->CreateBrowser(content_view_.get(), rect, browser_settings_, delegate_->GetRequestContext(this));
}

void RootWindowMac::Show(ShowMode mode) {
  if (!window_)
    return;
  const bool visible = window_->isVisible();
  const bool minimized = window_->isMiniaturized();
  const bool zoomed = window_->isZoomed();
  // A visible window counts as normal even when it is zoomed, so ShowNormal does not shrink it.
  if ((mode == ShowMinimized && minimized) || (mode == ShowNormal && visible) || (mode == ShowMaximized && zoomed))
    return;
  // Minimized and zoomed states are undone before the new one is applied. zoom() is a toggle, so a
  // zoomed window that is to be minimized is zoomed back first.
  if (minimized)
    window_->deminiaturize();
  else if (zoomed)
    window_->zoom();
  if (!visible)
    window_->makeKeyAndOrderFront();
  if (mode == ShowMinimized)
    window_->miniaturize();
  else if (mode == ShowMaximized)
    window_->zoom();
}

void RootWindowMac::Hide() {
  if (!window_)
    return;
  if (window_->isMiniaturized())
    window_->deminiaturize();
  window_->orderOut();
}

void RootWindowMac::SetBounds(int x, int y, size_t width, size_t height) {
  if (!window_)
    return;
  // The position is relative to the visible part of the window's own screen; a window that is on
  // no screen yet is placed on the main one.
  const Screen* screen = window_->screen() ? window_->screen() : Screen::mainScreen();
  const double content_height = double(height) + (with_controls_ ? kNavigationBarHeight : 0);
  const Size frame_size = window_->frameRectForContentRect(MakeRect(0, 0, double(width), content_height)).size;
  window_->setFrame(Rect{PlaceInVisibleFrame(VisibleFrame(screen), x, y, frame_size), frame_size}, true);
}

void RootWindowMac::Close(bool force) {
  if (!window_)
    return;
  auto* window_delegate = static_cast<RootWindowDelegate*>(window_->delegate());
  if (!window_delegate)
    return;
  // The flag has to be set before the call below, which reads it. From there the close takes the
  // same path as one that the window itself asks for.
  window_delegate->setForce_close(force);
  window_delegate->windowShouldClose(window_.get());
}

void RootWindowMac::SetDeviceScaleFactor(float device_scale_factor) {
  if (browser_window_ && with_osr_)
    browser_window_->SetDeviceScaleFactor(device_scale_factor);
}

float RootWindowMac::GetDeviceScaleFactor() const {
  return browser_window_ && with_osr_ ? browser_window_->GetDeviceScaleFactor() : 0.0f;
}

CefRefPtr<CefBrowser> RootWindowMac::GetBrowser() const {
  return browser_window_ ? browser_window_->GetBrowser() : nullptr;
}

platform::desktop::View* RootWindowMac::GetWindowHandle() const {
  return window_ ? window_->contentView() : nullptr;
}

void RootWindowMac::OnNativeWindowCleanedUp() {
  window_ = nullptr;
  window_destroyed_ = true;
  // If the browser has gone already, this is the last end and the owner is told. If one was
  // requested and still lives, OnBrowserWindowDestroyed tells the owner later. The owner may drop
  // its reference in that call, so nothing may follow it.
  if (browser_destroyed_)
    delegate_->OnRootWindowDestroyed(this);
  else if (!browser_requested_)
    OnBrowserWindowDestroyed();  // No browser will ever come.
}

void RootWindowMac::PrintStateDelegate(int event, int vendor_id, int product_id) {
  if (!CefCurrentlyOn(TID_UI)) {
    scoped_refptr<RootWindowMac> self(this);
    CefPostTask(TID_UI, base::Closure([self, event, vendor_id, product_id] {
                  self->PrintStateDelegate(event, vendor_id, product_id);
                }));
    return;
  }
  // An event for a window that has gone since goes to the hook's holder now.
  RootWindowMac* target = window_destroyed_ ? PrinterStateHookHolder() : this;
  CefRefPtr<CefBrowser> browser = target ? target->GetBrowser() : nullptr;
  CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  if (!frame)
    return;
  char script[256] = {};
  // Both identifiers are padded with a space on each side: event 1 with 10 and 20 gives
  // check_print("1"," 10 "," 20 "). Three integers of up to 11 characters fit the buffer with
  // ample room.
  std::snprintf(script, sizeof(script), "check_print(\"%i\",\" %i \",\" %i \");", event, vendor_id, product_id);
  frame->ExecuteJavaScript(script, frame->GetURL(), 0);
}

void RootWindowMac::PrintListDelegate(DevInfo*, int) {}

void RootWindowMac::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  if (window_destroyed_) {
    // The window went while the browser was being made: the browser goes too.
    CefPostTask(TID_UI, base::Closure([browser] { browser->GetHost()->CloseBrowser(true); }));
    return;
  }
  // The popup's window has to exist before the owner is told, and before it is placed and shown
  // below.
  if (is_popup_)
    CreateRootWindowWithBox(browser_settings_, false);
  delegate_->OnBrowserCreated(this, browser);
  PlaceBySavedState(browser);
  platform::update::Updater::sharedUpdater()->checkForUpdates(nullptr);
  WeighManager::shareInstance(browser->GetIdentifier());
  Show(ShowNormal);
}

void RootWindowMac::PlaceBySavedState(CefRefPtr<CefBrowser> browser) {
  window_test::WindowTestRunnerMac runner;
  if (!WindowHelper::m_pInstance)
    WindowHelper::m_pInstance = new WindowHelper();
  const WindowCollection saved = WindowHelper::m_pInstance->GetWindowsCollection();
  // States 1 and 3 both use the saved rectangle and fall back to maximizing when it is unusable,
  // for example only 99 wide. A state not listed leaves the window where it was created.
  switch (saved.state) {
    case 0:
      runner.SetWindowAllScreen(browser);
      break;
    case 1:
    case 3:
      if (IsUsablePlacement(saved))
        runner.SetPos(browser, saved.x, saved.y, saved.width, saved.height);
      else
        runner.Maximize(browser);
      break;
    case 2:
      runner.Maximize(browser);
      break;
    default:
      break;
  }
}

void RootWindowMac::OnBrowserWindowDestroyed() {
  // Reset before Close, so windowShouldClose finds no browser window that could hold up the
  // closing.
  browser_window_.reset();
  if (!window_destroyed_) {
    if (window_)
      Close(true);
    else
      window_destroyed_ = true;  // The window was never made.
  }
  // With the clean-up still to come, OnNativeWindowCleanedUp sees this flag and makes the report;
  // if the window went first, the report is made here.
  browser_destroyed_ = true;
  if (window_destroyed_)
    delegate_->OnRootWindowDestroyed(this);
}

void RootWindowMac::OnSetAddress(const std::string& url) {
  if (url_textfield_)
    url_textfield_->setStringValue(url);
}

void RootWindowMac::OnSetTitle(const std::string& title) {
  if (window_)
    window_->setTitle(title);
}

void RootWindowMac::OnSetFullscreen(bool fullscreen) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  if (!browser)
    return;
  window_test::WindowTestRunnerMac runner;
  // Page full screen is carried out as a maximized window, and leaving it restores the window.
  if (fullscreen)
    runner.Maximize(browser);
  else
    runner.Restore(browser);
}

void RootWindowMac::OnAutoResize(const CefSize& new_size) {
  if (!window_)
    return;
  const double content_height = new_size.height + (with_controls_ ? kNavigationBarHeight : 0);
  const Size frame_size = window_->frameRectForContentRect(MakeRect(0, 0, new_size.width, content_height)).size;
  // The kept origin is the lower-left corner, so the top edge moves: content that grows from 400
  // to 500 raises it by 100 points.
  window_->setFrame(Rect{window_->frame().origin, frame_size}, true);
  Show(ShowNormal);
}

void RootWindowMac::OnSetLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) {
  // The address field is created after the four buttons, so once it exists they do too.
  if (with_controls_ && url_textfield_) {
    url_textfield_->setEnabled(true);
    reload_button_->setEnabled(!is_loading);
    stop_button_->setEnabled(is_loading);
    back_button_->setEnabled(can_go_back);
    forward_button_->setEnabled(can_go_forward);
  }
  if (is_loading)
    return;
  CefRefPtr<CefBrowser> browser = GetBrowser();
  // Asked again after each finished load, so VoiceOver switched on while the application runs
  // takes effect with the next page. Nothing here turns accessibility off again.
  if (browser && platform::desktop::PreferencesGetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess"))
    browser->GetHost()->SetAccessibilityState(STATE_ENABLED);
}

void RootWindowMac::OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) {}

}  // namespace client
