/*
 * Fetches a URL with a blocking libcurl transfer, or reads a file from disk, and returns either as
 * a LoadResult. During a transfer libcurl calls back into the functions here, which append body
 * bytes and headers to the result and can stop it early. Once it ends, libcurl's code is mapped to
 * a framework error, and status and MIME type are filled in only on success. libcurl keeps bare
 * pointers to the result, the request body and the header list, so these must live until the
 * transfer returns.
 */
#include "platform/framework/engine/network_fetch.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "include/cef_parser.h"

namespace cef_engine {
namespace {

// Limits the connecting alone; no limit is set for the transfer as a whole.
constexpr long kConnectTimeoutSeconds = 30;

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Called once for each piece that arrives. The data has no terminating zero, hence the explicit
// length, and returning anything but the full count would make libcurl fail the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Text of white space only gives an empty string. For " a b\r\n" start is 1 and end is 3, so three
// characters, "a b", are kept.
std::string Trimmed(std::string text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  const size_t end = text.find_last_not_of(" \t\r\n");
  return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

// Keeps the headers of the last response only: a 100 Continue comes first.
size_t AppendHeader(char* data, size_t size, size_t count, void* user) {
  auto* result = static_cast<LoadResult*>(user);
  const std::string line(data, size * count);
  if (line.compare(0, 5, "HTTP/") == 0) {
    result->headers.clear();
    // Finds the second space, the one after the status code. In "HTTP/1.1 404 Not Found" the first
    // is at 8 and the second at 12, so the text is "Not Found". A status line without a reason
    // gives an empty text.
    const size_t space = line.find(' ', line.find(' ') + 1);
    result->status_text = space == std::string::npos ? std::string() : Trimmed(line.substr(space + 1));
    return size * count;
  }
  const size_t colon = line.find(':');
  if (colon != std::string::npos)
    result->headers.emplace(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
  return size * count;
}

// Codes without a case of their own end as ERR_FAILED, so a caller sees ERR_NONE only for
// CURLE_OK.
cef_errorcode_t MapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return ERR_NONE;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERR_CONNECTION_REFUSED;
    case CURLE_OPERATION_TIMEDOUT:
      return ERR_TIMED_OUT;
    case CURLE_PEER_FAILED_VERIFICATION:
      return ERR_CERT_AUTHORITY_INVALID;
    case CURLE_SSL_CONNECT_ERROR:
      return ERR_SSL_PROTOCOL_ERROR;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERR_TOO_MANY_REDIRECTS;
    case CURLE_GOT_NOTHING:
      return ERR_EMPTY_RESPONSE;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERR_CONNECTION_RESET;
    // What libcurl reports after StopWhenGivenUp returned nonzero.
    case CURLE_ABORTED_BY_CALLBACK:
      return ERR_ABORTED;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERR_UNKNOWN_URL_SCHEME;
    case CURLE_URL_MALFORMAT:
      return ERR_INVALID_URL;
    default:
      return ERR_FAILED;
  }
}

// libcurl asks this while it waits as well as while bytes flow.
int StopWhenGivenUp(void* given_up, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(given_up)->load() ? 1 : 0;
}

// "text/html; charset=utf-8" becomes "text/html". libcurl gives null when the server sent no
// Content-Type, and the type is then empty.
std::string MimeTypeFromContentType(const char* content_type) {
  if (!content_type)
    return std::string();
  std::string mime = content_type;
  const size_t semicolon = mime.find(';');
  if (semicolon != std::string::npos)
    mime.resize(semicolon);
  while (!mime.empty() && mime.back() == ' ')
    mime.pop_back();
  return mime;
}


// The body is the caller's string because libcurl does not copy what CURLOPT_POSTFIELDS points to:
// it must stay alive and unchanged until the transfer is over.
void AddRequestBody(CURL* curl, CefRefPtr<CefRequest> request, std::string& body) {
  CefRefPtr<CefPostData> post_data = request->GetPostData();
  if (!post_data)
    return;
  CefPostData::ElementVector elements;
  post_data->GetElements(elements);
  for (auto& element : elements) {
    if (element->GetType() != CefPostDataElement::PDE_TYPE_BYTES)
      continue;
    std::string bytes(element->GetBytesCount(), '\0');
    element->GetBytes(bytes.size(), bytes.data());
    body += bytes;
  }
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  // The size is given so that zero bytes inside the body are sent too; otherwise libcurl would
  // measure it as a C string.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

}  // namespace

std::string MimeTypeFromPath(const std::string& path) {
  const char kUnknown[] = "application/octet-stream";
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "/a.d/readme" has its dot at 2 and its
  // slash at 4, so there is no extension. For "b.tar.gz" only "gz" is looked up.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return kUnknown;
  const std::string mime = CefGetMimeType(path.substr(dot + 1));
  return mime.empty() ? kUnknown : mime;
}

LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, FetchGivenUp given_up) {
  LoadResult result;
  result.url = request->GetURL().ToString();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.error = ERR_FAILED;
    return result;
  }
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, result.url.c_str());
  // Any other scheme fails as an unsupported protocol, which becomes ERR_UNKNOWN_URL_SCHEME.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // Fetches run on several threads, and libcurl must not use signals for its timeouts there.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Matches every host, so a proxy named in the environment, such as by http_proxy, is not used.
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, AppendHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &result);
  if (given_up) {
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopWhenGivenUp);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, given_up.get());
    // libcurl leaves the progress callback uncalled unless this is turned off. The flag it reads
    // is kept alive by this function's own shared pointer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  }
  const std::string method = request->GetMethod().ToString();
  // NOBODY tells libcurl that no body follows; with only the method's name changed to HEAD it
  // would wait for one.
  if (method == "HEAD")
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  else
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  CefRequest::HeaderMap header_map;
  request->GetHeaderMap(header_map);
  for (const auto& [name, value] : header_map) {
    const std::string line = name.ToString() + ": " + value.ToString();
    // curl_slist_append returns the head of the grown list, so ownership is released to it and
    // taken back, without the old head being freed in between.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  std::string request_body;
  AddRequestBody(handle, request, request_body);

  result.error = MapCurlError(curl_easy_perform(handle));
  if (result.error != ERR_NONE) {
    // Part of the body may have arrived before the failure; it is dropped so that it cannot pass
    // for a whole answer.
    result.body.clear();
    return result;
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  result.status = static_cast<int>(status);
  // Points into memory that the curl handle owns: it is not freed here, and is copied before the
  // handle goes.
  char* content_type = nullptr;
  curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &content_type);
  result.mime_type = MimeTypeFromContentType(content_type);
  return result;
}

LoadResult ReadFileAt(const std::string& path) {
  LoadResult result;
  struct stat info;
  // Directories and devices count as not found. Without this test a directory could get as far as
  // being opened as a stream.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = ERR_FILE_NOT_FOUND;
    return result;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    result.error = ERR_ACCESS_DENIED;
    return result;
  }
  std::ostringstream content;
  // An empty file sets the stream's fail bit here, but the content is still the empty string, so
  // the result is a 200 with no body.
  content << file.rdbuf();
  result.body = content.str();
  result.status = 200;
  result.mime_type = MimeTypeFromPath(path);
  return result;
}

// The names are string literals, so the caller need not free them. A code without a case, such as
// ERR_CONNECTION_RESET, reads as "ERR_FAILED".
const char* ErrorText(cef_errorcode_t error) {
  switch (error) {
    case ERR_ABORTED:
      return "ERR_ABORTED";
    case ERR_FILE_NOT_FOUND:
      return "ERR_FILE_NOT_FOUND";
    case ERR_TIMED_OUT:
      return "ERR_TIMED_OUT";
    case ERR_CONNECTION_REFUSED:
      return "ERR_CONNECTION_REFUSED";
    case ERR_NAME_NOT_RESOLVED:
      return "ERR_NAME_NOT_RESOLVED";
    case ERR_UNKNOWN_URL_SCHEME:
      return "ERR_UNKNOWN_URL_SCHEME";
    case ERR_CERT_AUTHORITY_INVALID:
      return "ERR_CERT_AUTHORITY_INVALID";
    case ERR_INVALID_URL:
      return "ERR_INVALID_URL";
    default:
      return "ERR_FAILED";
  }
}

}  // namespace cef_engine
