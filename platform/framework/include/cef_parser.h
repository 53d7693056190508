// JSON parsing into framework values, and MIME types by file extension.
#pragma once

#include "include/cef_values.h"

enum cef_json_parser_options_t {
  JSON_PARSER_RFC = 0,
  JSON_PARSER_ALLOW_TRAILING_COMMAS = 1 << 0,
};

// The value of `json_string`, or null with `error_msg_out` saying why.
// Numbers that fit an int become ints, other numbers doubles.
CefRefPtr<CefValue> CefParseJSONAndReturnError(const CefString& json_string, cef_json_parser_options_t options,
                                               CefString& error_msg_out);

// The MIME type of a file extension given without its dot ("png"), in any
// letter case; empty when the extension is unknown.
CefString CefGetMimeType(const CefString& extension);
