// Checks that run inside a web process, in its main frame's script context,
// where the V8-style values live. A test in the browser process asks for one
// by name (RendererTest::RunInRenderer); its EXPECT and ASSERT failures
// travel back and fail that test.
#pragma once

#include <string>

#include "include/cef_v8.h"

namespace renderer_test {

using CaseBody = void (*)(CefRefPtr<CefV8Context> context);

struct CaseRegistrar {
  CaseRegistrar(const char* name, CaseBody body);
};

// Null for a name no case has.
CaseBody FindCase(const std::string& name);

}  // namespace renderer_test

#define RENDERER_CASE(name)                                                  \
  static void name(CefRefPtr<CefV8Context> context);                         \
  static const renderer_test::CaseRegistrar name##_registrar(#name, name); \
  static void name(CefRefPtr<CefV8Context> context)
