// The loads no handler answers: http and https over libcurl, file from disk.
#pragma once

#include "include/cef_request.h"
#include "platform/framework/engine/load_result.h"

namespace cef_engine {

// Blocking; run on the network thread. `verify_peer` false skips the
// certificate check (only after the client allowed a certificate error).
LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, bool verify_peer);
LoadResult ReadLocalFile(const std::string& url);
// The file at `path`; the result has no URL.
LoadResult ReadFileAt(const std::string& path);
// The MIME type of a file by its extension; application/octet-stream when
// the extension is unknown.
std::string MimeTypeFromPath(const std::string& path);
// True for the schemes the engine loads itself.
bool IsNetworkScheme(const std::string& scheme);
bool IsCertificateError(cef_errorcode_t error);

}  // namespace cef_engine
