/*
 * Keeps the process-wide loop pointer: construction publishes the object, destruction clears it,
 * and Get reads it. PostClosure wraps a closure as a task and leaves the queueing to the
 * subclass's PostTask.
 */
#include "shell/main_message_loop.h"

#include <atomic>

#include "include/wrapper/cef_closure_task.h"

namespace client {
namespace {

std::atomic<MainMessageLoop*> g_main_message_loop{nullptr};

}  // namespace

// The release store pairs with the acquire load in Get.
MainMessageLoop::MainMessageLoop() { g_main_message_loop.store(this, std::memory_order_release); }

MainMessageLoop::~MainMessageLoop() { g_main_message_loop.store(nullptr, std::memory_order_release); }

MainMessageLoop* MainMessageLoop::Get() { return g_main_message_loop.load(std::memory_order_acquire); }

void MainMessageLoop::PostClosure(const base::Closure& closure) { PostTask(CefCreateClosureTask(closure)); }

}  // namespace client
