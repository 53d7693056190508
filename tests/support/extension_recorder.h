// An extension handler that records how a load ended.
#pragma once

#include "include/cef_extension_handler.h"

namespace test_support {

class ExtensionRecorder : public CefExtensionHandler {
 public:
  CefRefPtr<CefExtension> loaded;
  cef_errorcode_t failed = ERR_NONE;

  void OnExtensionLoadFailed(cef_errorcode_t result) override { failed = result; }
  void OnExtensionLoaded(CefRefPtr<CefExtension> extension) override { loaded = extension; }
  bool done() const { return loaded || failed != ERR_NONE; }

  IMPLEMENT_REFCOUNTING(ExtensionRecorder);
};

}  // namespace test_support
