#include "platform/framework/engine/dialog_callback.h"

#include <webkit2/webkit2.h>

#include "include/wrapper/cef_closure_task.h"

namespace cef_engine {
namespace {

// UI thread. Takes the dialog's reference.
void End(WebKitScriptDialog* dialog, bool success, const std::string& user_input) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, success);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // A prompt that is not set answers null, as a cancelled one does.
      if (success)
        webkit_script_dialog_prompt_set_text(dialog, user_input.c_str());
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

}  // namespace

DialogCallback::DialogCallback(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}

DialogCallback::~DialogCallback() { Continue(false, CefString()); }

void DialogCallback::Continue(bool success, const CefString& user_input) {
  if (done_.exchange(true))
    return;
  WebKitScriptDialog* dialog = dialog_;
  const std::string input = user_input.ToString();
  // Always later: WebKit does not let a dialog end while it is still being
  // announced. After the framework has gone down WebKit's objects are left
  // alone.
  CefPostTask(TID_UI, base::Closure([dialog, success, input] { End(dialog, success, input); }));
}

}  // namespace cef_engine
