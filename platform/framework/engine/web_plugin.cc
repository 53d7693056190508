#include "include/cef_web_plugin.h"

#include "include/wrapper/cef_closure_task.h"

void CefVisitWebPluginInfo(CefRefPtr<CefWebPluginInfoVisitor> visitor) {
  if (!visitor)
    return;
  // Dropped inside the task, so the visitor's last reference goes on the UI
  // thread whoever posted it.
  CefPostTask(TID_UI, base::Closure([visitor]() mutable { visitor = nullptr; }));
}
