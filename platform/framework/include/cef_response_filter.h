#pragma once

#include <cstddef>

#include "include/base/cef_ref_counted.h"

enum cef_response_filter_status_t {
  RESPONSE_FILTER_NEED_MORE_DATA,
  RESPONSE_FILTER_DONE,
  RESPONSE_FILTER_ERROR,
};

// Rewrites a response body as it streams. The framework calls Filter with
// each chunk and, once the body has ended, with empty input until the filter
// answers DONE.
class CefResponseFilter : public virtual CefBaseRefCounted {
 public:
  virtual bool InitFilter() = 0;
  virtual cef_response_filter_status_t Filter(void* data_in, size_t data_in_size, size_t& data_in_read,
                                              void* data_out, size_t data_out_size, size_t& data_out_written) = 0;
};
