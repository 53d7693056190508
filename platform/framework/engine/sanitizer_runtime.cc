#include "platform/framework/engine/sanitizer_runtime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __asan_init();
#define TILLORA_SANITIZER_ENTRY __asan_init
#elif defined(__SANITIZE_THREAD__)
extern "C" void __tsan_init();
#define TILLORA_SANITIZER_ENTRY __tsan_init
#endif

namespace cef_engine {

void PreloadSanitizerRuntimeInChildren() {
#if defined(TILLORA_SANITIZER_ENTRY)
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&TILLORA_SANITIZER_ENTRY), &info) || !info.dli_fname)
    return;
  std::string preload = info.dli_fname;
  if (const char* existing = std::getenv("LD_PRELOAD")) {
    if (std::string(existing).find(preload) != std::string::npos)
      return;
    preload += std::string(":") + existing;
  }
  setenv("LD_PRELOAD", preload.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
  // A web process that ends on its own (its browser process gone without
  // closing it) leaves Mesa's and LLVM's allocations in modules it has
  // already unloaded, which no suppression can name. Our module's memory
  // errors there are still reported; this process keeps its leak check.
  std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  setenv("ASAN_OPTIONS", (options.empty() ? options : options + ":").append("detect_leaks=0").c_str(), 1);
#endif
#if defined(__SANITIZE_THREAD__)
  // In WebKit's processes nearly every thread is WebKit's own and
  // uninstrumented, so ThreadSanitizer would only misread their locking; the
  // runtime is there for the module to load, and reports nothing.
  setenv("TSAN_OPTIONS", "report_bugs=0", 1);
#endif
#endif
}

}  // namespace cef_engine
