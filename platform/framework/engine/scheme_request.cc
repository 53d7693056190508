/*
 * Answers a page's request for a custom scheme: the WebKit request is turned into a framework
 * request, loaded through StartResourceLoad, and the result is handed back to WebKit. A redirect
 * starts another round with the same framework request. StartSchemeRequest takes the one reference
 * that keeps the WebKit request alive across these asynchronous rounds, and Answer drops it, so a
 * request must reach Answer exactly once.
 */
#include "platform/framework/engine/scheme_request.h"

#include <webkit2/webkit2.h>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/engine_error.h"
#include "platform/framework/engine/resource_job.h"
#include "platform/framework/engine/soup_headers.h"

namespace cef_engine {
namespace {

// A handler that sends a custom scheme's page on and on is stopped here.
constexpr int kMaxRedirects = 10;

// Reads synchronously until the stream ends. A read error is negative and ends the loop too, so
// the bytes read up to then are returned. The getter hands over its reference to the stream, hence
// the unref.
std::string BodyOf(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream)
    return std::string();
  std::string body;
  char chunk[16 * 1024];
  gssize read;
  while ((read = g_input_stream_read(stream, chunk, sizeof(chunk), nullptr, nullptr)) > 0)
    body.append(chunk, static_cast<size_t>(read));
  g_object_unref(stream);
  return body;
}

CefRefPtr<CefRequest> ToFrameworkRequest(WebKitURISchemeRequest* request) {
  const CefRequest::HeaderMap headers = HeaderMapOf(webkit_uri_scheme_request_get_http_headers(request));
  CefRefPtr<CefPostData> post_data;
  const std::string body = BodyOf(request);
  // Without a body the post data stays null instead of holding an empty element.
  if (!body.empty()) {
    CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
    element->SetToBytes(body.size(), body.data());
    post_data = CefPostData::Create();
    post_data->AddElement(element);
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  CefRefPtr<CefRequest> framework_request = CefRequest::Create();
  framework_request->Set(webkit_uri_scheme_request_get_uri(request), method ? method : "GET", post_data, headers);
  framework_request->SetResourceType(RT_SUB_RESOURCE);
  return framework_request;
}

// UI thread. Takes the request's reference.
void Answer(WebKitURISchemeRequest* request, const LoadResult& result) {
  if (result.error != ERR_NONE) {
    // Finishing with an error takes over neither the GError nor the request, so both are released
    // here.
    GError* error = NewEngineError(result.error);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    g_object_unref(request);
    return;
  }
  // g_bytes_new copies the body, so the stream stays valid after `result` is gone.
  GBytes* bytes = g_bytes_new(result.body.data(), result.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(result.body.size()));
  // A handler that set no status (0) counts as 200; a null text leaves the reason phrase unset.
  webkit_uri_scheme_response_set_status(response, result.status ? result.status : 200,
                                        result.status_text.empty() ? nullptr : result.status_text.c_str());
  if (!result.mime_type.empty())
    webkit_uri_scheme_response_set_content_type(response, result.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Appended, not replaced, so a name that occurs twice, such as Set-Cookie, keeps both values.
  for (const auto& [name, value] : result.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes ownership of the headers, which is why they are not released below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_object_unref(request);
}

// Empty means "not a redirect": a 200 with a Location header and a 304 without one are both
// answered as they are.
std::string LocationOf(const LoadResult& result) {
  if (result.status < 300 || result.status > 399)
    return std::string();
  for (const auto& [name, value] : result.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Location") == 0)
      return value;
  }
  return std::string();
}

// A WebKit request answered from a custom scheme cannot be redirected, so
// the framework follows the handlers' redirects itself.
void Load(CefRefPtr<BrowserImpl> browser, WebKitURISchemeRequest* request, CefRefPtr<CefRequest> framework_request,
          int redirects) {
  CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  StartResourceLoad(browser, frame, framework_request, [=](const LoadResult& result) {
    const std::string location = LocationOf(result);
    // The count starts at 0, so ten redirects are followed; when the eleventh load redirects as
    // well, the request fails.
    if (!location.empty() && redirects < kMaxRedirects) {
      framework_request->SetURL(location);
      CefPostTask(TID_UI, base::Closure([=] { Load(browser, request, framework_request, redirects + 1); }));
      return;
    }
    LoadResult answer = result;
    if (!location.empty())
      answer.error = ERR_TOO_MANY_REDIRECTS;
    // The result is copied into the task because WebKit may be touched on the UI thread only, and
    // `result` is just a reference.
    CefPostTask(TID_UI, base::Closure([request, answer] { Answer(request, answer); }));
  });
}

}  // namespace

void StartSchemeRequest(WebKitURISchemeRequest* request) {
  g_object_ref(request);
  Load(BrowserImpl::FromWebView(webkit_uri_scheme_request_get_web_view(request)), request,
       ToFrameworkRequest(request), 0);
}

}  // namespace cef_engine
