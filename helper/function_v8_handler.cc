/*
 * Answers two page queries about the machine by matching the called name and wrapping a newly read
 * string as a script value.
 */
#include "helper/function_v8_handler.h"

#include "helper/hard_id.h"
#include "shell/system_util.h"

namespace client {
namespace renderer {

bool FunctionV8Handler::Execute(const CefString& name,
                                CefRefPtr<CefV8Value>,
                                const CefV8ValueList&,
                                CefRefPtr<CefV8Value>& retval,
                                CefString&) {
  if (name == "GetHardID") {
    retval = CefV8Value::CreateString(GetHardID());
    return true;
  }
  if (name == "GetHardName") {
    retval = CefV8Value::CreateString(GetHostName());
    return true;
  }
  // False tells the framework that this handler did not take the call.
  return false;
}

}  // namespace renderer
}  // namespace client
