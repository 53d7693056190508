// The native side of the page functions GetHardID and GetHardName.
#pragma once

#include "include/cef_v8.h"

namespace client {
namespace renderer {

class FunctionV8Handler : public CefV8Handler {
 public:
  FunctionV8Handler() = default;

  // Answers the two functions anew on every call; their arguments are
  // ignored. False for any other name.
  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

 private:
  IMPLEMENT_REFCOUNTING(FunctionV8Handler);
};

}  // namespace renderer
}  // namespace client
