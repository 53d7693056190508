/*
 * Prepares the browser process: it edits the command line before the framework acts on it, then
 * finishes the setup once the context exists. The delegate set is filled in the constructor, so it
 * is complete before the framework can call any hook. Each hook that has work of its own does it
 * first and then passes the event to every delegate, which therefore sees the result. Pump
 * requests take another path, straight to the external message pump.
 */
#include "shell/client_app_browser.h"

#include "include/cef_cookie.h"
#include "shell/client_browser.h"
#include "shell/client_switches.h"
#include "shell/main_message_loop_external_pump.h"

namespace client {

ClientAppBrowser::ClientAppBrowser() { CreateDelegates(delegates_); }

void ClientAppBrowser::CreateDelegates(DelegateSet& delegates) { browser::CreateDelegates(delegates); }

// The framework's own printing applies on this platform.
CefRefPtr<CefPrintHandler> ClientAppBrowser::CreatePrintHandler() { return nullptr; }

void ClientAppBrowser::OnBeforeCommandLineProcessing(const CefString& process_type,
                                                     CefRefPtr<CefCommandLine> command_line) {
  // The type is empty for the browser process itself; the command lines of child processes stay
  // untouched here.
  if (!process_type.empty())
    return;

  if (command_line->HasSwitch(switches::kOffScreenRenderingEnabled)) {
    // Either of the two switches is enough to leave surfaces alone.
    if (!command_line->HasSwitch("disable-extensions") && !command_line->HasSwitch("disable-pdf-extension"))
      command_line->AppendSwitch("disable-surfaces");
    // GPU use is opt-in with off-screen rendering: both GPU switches are added unless the enabling
    // switch was given.
    if (!command_line->HasSwitch(switches::kEnableGPU)) {
      command_line->AppendSwitch("disable-gpu");
      command_line->AppendSwitch("disable-gpu-compositing");
    }
  }

  // A value given on the command line wins over this default.
  if (command_line->HasSwitch(switches::kUseViews) && !command_line->HasSwitch("top-chrome-md"))
    command_line->AppendSwitchWithValue("top-chrome-md", "non-material");

  // Without a cache path the shader cache is kept off the disk as well.
  if (!command_line->HasSwitch(switches::kCachePath) && !command_line->HasSwitch("disable-gpu-shader-disk-cache"))
    command_line->AppendSwitch("disable-gpu-shader-disk-cache");

  // The local web application at http://127.0.0.1:55239 talks to servers of
  // every origin, directly.
  command_line->AppendSwitch("no-proxy-server");
  command_line->AppendSwitch("enable-media-stream");
  command_line->AppendSwitch("disable-web-security");

  // Delegates come last, so they see the switches added above.
  for (const auto& delegate : delegates_)
    delegate->OnBeforeCommandLineProcessing(this, command_line);
}

void ClientAppBrowser::OnContextInitialized() {
  // The schemes have to be set before any cookie is accessed, hence first.
  CefCookieManager::GetGlobalManager(nullptr)->SetSupportedSchemes(cookieable_schemes_, nullptr);
  print_handler_ = CreatePrintHandler();
  for (const auto& delegate : delegates_)
    delegate->OnContextInitialized(this);
}

void ClientAppBrowser::OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) {
  for (const auto& delegate : delegates_)
    delegate->OnBeforeChildProcessLaunch(this, command_line);
}

void ClientAppBrowser::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
  for (const auto& delegate : delegates_)
    delegate->OnRenderProcessThreadCreated(this, extra_info);
}

void ClientAppBrowser::OnScheduleMessagePumpWork(int64_t delay_ms) {
  // No pump object exists when another kind of message loop runs; the request is then dropped.
  if (MainMessageLoopExternalPump* pump = MainMessageLoopExternalPump::Get())
    pump->OnScheduleMessagePumpWork(delay_ms);
}

}  // namespace client
