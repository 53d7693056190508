#include "platform/framework/engine/view_hooks.h"

#include <mutex>

namespace cef_engine {
namespace {

ViewHooks& Hooks() {
  static ViewHooks* hooks = new ViewHooks();
  return *hooks;
}

}  // namespace

// Installed once at start-up, before any browser exists.
void SetViewHooks(ViewHooks hooks) { Hooks() = std::move(hooks); }

const ViewHooks& GetViewHooks() { return Hooks(); }

}  // namespace cef_engine
