// The certificate a failed https load met, as the framework describes it.
#pragma once

#include "include/cef_ssl_info.h"

typedef struct _GTlsCertificate GTlsCertificate;

namespace cef_engine {

// `status` is the framework's error code for what was wrong.
CefRefPtr<CefSSLInfo> MakeSSLInfo(GTlsCertificate* certificate, int status);

}  // namespace cef_engine
