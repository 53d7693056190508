// What the client handler does with dialogs, menus, keys, display changes,
// downloads, drags, focus and geolocation.
#include "platform/text/url.h"
#include "shell/client_handler.h"
#include "shell/main_context.h"
#include "shell/test_runner.h"

namespace client {
namespace {

// Shift + Control + Command, and nothing else.
constexpr uint32_t kReservedModifiers = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_COMMAND_DOWN;
// Windows virtual-key codes, the numbering that windows_key_code in a CefKeyEvent uses on every
// platform.
constexpr int kKeyBackspace = 0x08;
constexpr int kKeyF5 = 0x74;
constexpr int kKeyF6 = 0x75;

// Only the web application itself may learn where the till stands.
const char kApplicationOrigin[] = "http://127.0.0.1:55239";

}  // namespace

bool ClientHandler::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t, const CefString&,
                               const CefString&, CefRefPtr<CefJSDialogCallback>, bool&) {
  // Claimed and never run: every page dialog ends at once as cancelled.
  return true;
}

void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  // An emptied model shows no menu at all, so outside editable fields a menu appears only when the
  // delegate adds entries of its own.
  if (!(params->GetTypeFlags() & CM_TYPEFLAG_EDITABLE))
    model->Clear();
  // Runs after the clearing, so what the delegate puts into the model survives. A null delegate
  // leaves the model as it stands.
  if (delegate_)
    delegate_->OnBeforeContextMenu(model);
}

bool ClientHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                                         int, int) {
  // False leaves the chosen command to the browser's default handling, which the stock edit
  // entries rely on.
  return false;
}

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url) {
  // Subframes report their addresses here too; without this test an embedded frame would replace
  // the page's address.
  if (frame->IsMain())
    NotifyAddress(url.ToString());
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) { NotifyTitle(title.ToString()); }

void ClientHandler::OnFaviconURLChange(CefRefPtr<CefBrowser>, const std::vector<CefString>&) {}

void ClientHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool fullscreen) { NotifyFullscreen(fullscreen); }

bool ClientHandler::OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString&, const CefString&, int) {
  // False lets the message go on to the usual console output.
  return false;
}

bool ClientHandler::OnAutoResize(CefRefPtr<CefBrowser>, const CefSize& new_size) {
  NotifyAutoResize(new_size);
  // True tells the browser that the new size has been dealt with here.
  return true;
}

void ClientHandler::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                     const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) {
  // The path is only a proposal: the second argument asks for the Save As dialog, where the user
  // can still change or cancel it.
  callback->Continue(MainContext::Get()->GetDownloadPath(suggested_name.ToString()), true);
}

void ClientHandler::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                      CefRefPtr<CefDownloadItemCallback>) {
  // Updates also arrive while a download is in progress or after it is cancelled; those pass
  // without a message.
  if (download_item->IsComplete()) {
    test_runner::Alert(browser,
                       "File \"" + download_item->GetFullPath().ToString() + "\" downloaded successfully.");
  }
}

bool ClientHandler::OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                                cef_drag_operations_mask_t mask) {
  // Links and files are offered with the link operation. Fragments, meaning dragged text or HTML,
  // are let through even when the mask contains that bit.
  if ((mask & DRAG_OPERATION_LINK) && !drag_data->IsFragment()) {
    test_runner::Alert(browser, "tillora blocks dragging of URLs and files");
    // True cancels the drag.
    return true;
  }
  return false;
}

void ClientHandler::OnDraggableRegionsChanged(CefRefPtr<CefBrowser>, const std::vector<CefDraggableRegion>& regions) {
  NotifyDraggableRegions(regions);
}

void ClientHandler::OnTakeFocus(CefRefPtr<CefBrowser>, bool next) { NotifyTakeFocus(next); }

bool ClientHandler::OnRequestGeolocationPermission(CefRefPtr<CefBrowser>, const CefString& requesting_url, int,
                                                   CefRefPtr<CefGeolocationCallback> callback) {
  // The answer is given at once, a refusal included, so no request is left pending. The origin has
  // to equal the constant exactly.
  callback->Continue(platform::url::Origin(requesting_url.ToString()) == kApplicationOrigin);
  return true;
}

bool ClientHandler::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle, bool*) {
  // One key press yields several events (raw down, character, up). Acting on the raw down alone
  // keeps a shortcut from running twice.
  if (event.type != KEYEVENT_RAWKEYDOWN)
    return false;
  // Equality rather than a bit test: a further flag, such as the one for Caps Lock, makes this
  // false.
  const bool reserved = event.modifiers == kReservedModifiers;
  // Has to come before the plain Backspace test below, which would otherwise swallow this
  // combination outside text fields.
  if (reserved && event.windows_key_code == kKeyBackspace) {
    browser->GoBack();
    return true;
  }
  if (reserved && event.windows_key_code == kKeyF5) {
    browser->ReloadIgnoreCache();
    return true;
  }
  // Backspace never navigates back; in a text field the page gets it.
  if (event.windows_key_code == kKeyBackspace && !event.focus_on_editable_field)
    return true;
  if (reserved && event.windows_key_code == kKeyF6) {
    ShowDevTools(browser, CefPoint());
    return true;
  }
  // False passes the key on to the page.
  return false;
}

}  // namespace client
