// The shell's rules for browser extensions: which ones ship inside the
// application's resources (internal ones), where their content lies there,
// how they are loaded, and their origins and popup URLs.
#pragma once

#include <string>

#include "include/cef_extension.h"
#include "include/cef_extension_handler.h"
#include "include/cef_request_context.h"
#include "include/wrapper/cef_resource_manager.h"

namespace client {
namespace extension_util {

// True for the extensions shipped in the resources folder "extensions/": a
// path, relative to the framework's resources folder, that is one of the
// internal names or lies below one. Paths with a ".." component are not
// internal.
bool IsInternalExtension(const std::string& extension_path);

// Any thread; loads on the UI thread. Internal extensions are loaded with
// the manifest from the resources, others with their folder's own.
void LoadExtension(CefRefPtr<CefRequestContext> request_context, const std::string& extension_path,
                   CefRefPtr<CefExtensionHandler> handler);

// Any thread; works on the IO thread. Serves an internal extension's content
// from the resources under its origin.
void AddInternalExtensionToResourceManager(CefRefPtr<CefExtension> extension,
                                           CefRefPtr<CefResourceManager> resource_manager);

// "chrome-extension://<id>/".
std::string GetExtensionOrigin(const std::string& extension_id);

// The URL of the extension's browser-action popup; empty when it has none.
std::string GetExtensionURL(CefRefPtr<CefExtension> extension);

}  // namespace extension_util
}  // namespace client
