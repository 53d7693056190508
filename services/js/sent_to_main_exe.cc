/*
 * Runs a statement in a page in two stages: it first gets onto the main loop's thread, then looks
 * up the browser and its main frame there. As the lookup comes after the change of thread, a
 * window closed in between is simply not found.
 */
#include "services/js/sent_to_main_exe.h"

#include <utility>

#include "platform/desktop/application.h"
#include "shell/main_message_loop.h"
#include "shell/root_window.h"

namespace client {
namespace {

// The browser of the root window with that browser, or, for 0, of the key
// window's root window.
CefRefPtr<CefBrowser> FindPageCallBrowser(int browser_id) {
  scoped_refptr<RootWindow> root_window;
  if (browser_id != 0) {
    root_window = RootWindow::GetForBrowser(browser_id);
  } else if (platform::desktop::Window* key_window =
                 platform::desktop::Application::sharedApplication()->keyWindow()) {
    root_window = RootWindow::GetForNSWindow(key_window);
  }
  return root_window ? root_window->GetBrowser() : nullptr;
}

}  // namespace
}  // namespace client

void SentToMainExe(std::string statement, int browser_id) {
  client::MainMessageLoop* loop = client::MainMessageLoop::Get();
  if (!loop)
    return;
  if (!loop->RunsTasksOnCurrentThread()) {
    // The closure owns the text, since the caller's may be gone when it runs.
    loop->PostClosure([statement = std::move(statement), browser_id] { SentToMainExe(statement, browser_id); });
    return;
  }
  CefRefPtr<CefBrowser> browser = client::FindPageCallBrowser(browser_id);
  CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  if (!frame)
    return;
  // Without a NUL, find gives npos and substr keeps the whole statement.
  frame->ExecuteJavaScript(statement.substr(0, statement.find('\0')), frame->GetURL(), 0);
}
