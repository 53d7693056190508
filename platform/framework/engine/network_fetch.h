// The loads no handler answers: http over libcurl, files from disk.
#pragma once

#include <atomic>
#include <memory>

#include "include/cef_request.h"
#include "platform/framework/engine/load_result.h"

namespace cef_engine {

// Blocking; run on the network thread or a proxy connection's own. The
// request goes out as it is, and the answer comes back as the server gave
// it, redirects included: the one who asked follows them. Once `given_up`
// holds, the fetch stops and ends as aborted.
using FetchGivenUp = std::shared_ptr<const std::atomic<bool>>;
LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, FetchGivenUp given_up = nullptr);
// The file at `path`; the result has no URL.
LoadResult ReadFileAt(const std::string& path);
// The MIME type of a file by its extension; application/octet-stream when
// the extension is unknown.
std::string MimeTypeFromPath(const std::string& path);

}  // namespace cef_engine
