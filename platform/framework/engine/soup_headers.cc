/*
 * Copies each name and value pair into the framework's multimap, so a header that is sent twice
 * keeps both of its values.
 */
#include "platform/framework/engine/soup_headers.h"

#include <libsoup/soup.h>

namespace cef_engine {

CefRequest::HeaderMap HeaderMapOf(SoupMessageHeaders* headers) {
  CefRequest::HeaderMap map;
  if (!headers)
    return map;
  SoupMessageHeadersIter iterator;
  const char* name;
  const char* value;
  soup_message_headers_iter_init(&iterator, headers);
  while (soup_message_headers_iter_next(&iterator, &name, &value))
    map.emplace(name, value);
  return map;
}

}  // namespace cef_engine
