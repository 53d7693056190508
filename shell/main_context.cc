/*
 * Keeps the current context in a global pointer that construction sets and destruction clears.
 */
#include "shell/main_context.h"

namespace client {
namespace {

MainContext* g_main_context = nullptr;

}  // namespace

MainContext* MainContext::Get() { return g_main_context; }

MainContext::MainContext() { g_main_context = this; }

MainContext::~MainContext() { g_main_context = nullptr; }

}  // namespace client
