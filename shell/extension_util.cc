/*
 * Loads browser extensions and serves bundled ones from the resource folder. A load starts on the
 * UI thread; for a bundled extension it moves to the FILE thread to read and parse manifest.json,
 * then returns to the UI thread with the result. Other paths go straight to the request context
 * without a manifest. Work tied to a thread posts itself there with the same arguments when called
 * elsewhere, so it may still be pending when the call returns.
 */
#include "shell/extension_util.h"

#include <algorithm>
#include <functional>

#include "include/base/cef_logging.h"
#include "include/cef_parser.h"
#include "include/cef_path_util.h"
#include "include/wrapper/cef_closure_task.h"
#include "shell/file_util.h"
#include "shell/resource_util.h"

namespace client {
namespace extension_util {
namespace {

const char* const kInternalExtensions[] = {"set_page_color"};
const char kExtensionsResourceFolder[] = "extensions/";
const int kExtensionProviderOrder = 50;

using ManifestCallback = std::function<void(CefRefPtr<CefDictionaryValue>)>;

// Strips the framework's resources folder and its slash from the front, so that absolute and
// relative forms of a path compare alike; other paths come back unchanged. With the resources in
// /app/res, /app/res/set_page_color/a.js gives set_page_color/a.js.
std::string GetInternalPath(const std::string& extension_path) {
  CefString resources;
  const std::string prefix = CefGetPath(PK_DIR_RESOURCES, resources) ? resources.ToString() + "/" : std::string();
  if (!prefix.empty() && extension_path.compare(0, prefix.size(), prefix) == 0)
    return extension_path.substr(prefix.size());
  return extension_path;
}

std::string GetResourcePath(const std::string& extension_path) {
  return kExtensionsResourceFolder + GetInternalPath(extension_path);
}

// Brings the manifest back from the FILE thread, since the callback goes on to load the extension
// and that belongs on the UI thread.
void RunManifestCallback(const ManifestCallback& callback, CefRefPtr<CefDictionaryValue> manifest) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(RunManifestCallback, callback, manifest));
    return;
  }
  callback(manifest);
}

// FILE thread. Reads an internal extension's manifest from the resources;
// the callback gets none when it cannot be read or parsed.
void GetInternalManifest(const std::string& extension_path, const ManifestCallback& callback) {
  if (!CefCurrentlyOn(TID_FILE)) {
    CefPostTask(TID_FILE, base::Bind(GetInternalManifest, extension_path, callback));
    return;
  }
  const std::string manifest_path = GetResourcePath(file_util::JoinPath(extension_path, "manifest.json"));
  std::string manifest_contents;
  if (!LoadBinaryResource(manifest_path.c_str(), manifest_contents) || manifest_contents.empty()) {
    LOG(ERROR) << "Failed to load manifest from " << manifest_path;
    // The callback runs on failure too: the lambda from LoadExtension then passes a null manifest
    // to the request context, just as for an extension that is not bundled.
    RunManifestCallback(callback, nullptr);
    return;
  }
  CefString error_message;
  CefRefPtr<CefValue> value = CefParseJSONAndReturnError(manifest_contents, JSON_PARSER_RFC, error_message);
  if (!value || value->GetType() != VTYPE_DICTIONARY) {
    // Valid JSON of another type, such as an array, is no parse error and leaves no message, so
    // the log gets one here.
    if (error_message.empty())
      error_message = "Incorrectly formatted dictionary contents.";
    LOG(ERROR) << "Failed to parse manifest from " << manifest_path << "; " << error_message.ToString();
    RunManifestCallback(callback, nullptr);
    return;
  }
  RunManifestCallback(callback, value->GetDictionary());
}

void LoadExtensionWithManifest(CefRefPtr<CefRequestContext> request_context, const std::string& extension_path,
                               CefRefPtr<CefExtensionHandler> handler, CefRefPtr<CefDictionaryValue> manifest) {
  request_context->LoadExtension(extension_path, manifest, handler);
}

}  // namespace

bool IsInternalExtension(const std::string& extension_path) {
  const std::string internal_path = GetInternalPath(extension_path);
  // This comes before the name match because set_page_color/../other starts with a bundled name
  // yet leads out of its folder.
  if (file_util::HasParentComponent(internal_path))
    return false;
  return std::any_of(std::begin(kInternalExtensions), std::end(kInternalExtensions), [&](const std::string& name) {
    // The slash belongs to the compared prefix: set_page_color/popup.html matches, while
    // set_page_color2 does not.
    return internal_path == name || internal_path.compare(0, name.size() + 1, name + "/") == 0;
  });
}

void LoadExtension(CefRefPtr<CefRequestContext> request_context, const std::string& extension_path,
                   CefRefPtr<CefExtensionHandler> handler) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(LoadExtension, request_context, extension_path, handler));
    return;
  }
  if (IsInternalExtension(extension_path)) {
    GetInternalManifest(extension_path,
                        [request_context, extension_path, handler](CefRefPtr<CefDictionaryValue> manifest) {
                          LoadExtensionWithManifest(request_context, extension_path, handler, manifest);
                        });
    return;
  }
  request_context->LoadExtension(extension_path, nullptr, handler);
}

void AddInternalExtensionToResourceManager(CefRefPtr<CefExtension> extension,
                                           CefRefPtr<CefResourceManager> resource_manager) {
  if (!CefCurrentlyOn(TID_IO)) {
    CefPostTask(TID_IO, base::Bind(AddInternalExtensionToResourceManager, extension, resource_manager));
    return;
  }
  const std::string extension_path = extension->GetPath();
  // The path is about to become a folder below extensions/, and a ".." in it could point the
  // provider elsewhere.
  if (file_util::HasParentComponent(GetInternalPath(extension_path)))
    return;
  const std::string origin = GetExtensionOrigin(extension->GetIdentifier());
  std::string resource_dir;
  if (GetResourceDir(resource_dir)) {
    resource_manager->AddDirectoryProvider(origin, resource_dir + "/" + GetResourcePath(extension_path),
                                           kExtensionProviderOrder, std::string());
  }
}

std::string GetExtensionOrigin(const std::string& extension_id) { return "chrome-extension://" + extension_id + "/"; }

std::string GetExtensionURL(CefRefPtr<CefExtension> extension) {
  CefRefPtr<CefDictionaryValue> manifest = extension->GetManifest();
  CefRefPtr<CefDictionaryValue> browser_action = manifest ? manifest->GetDictionary("browser_action") : nullptr;
  if (!browser_action)
    return std::string();
  const std::string popup = browser_action->GetString("default_popup");
  if (popup.empty())
    return std::string();
  return GetExtensionOrigin(extension->GetIdentifier()) + popup;
}

}  // namespace extension_util
}  // namespace client
