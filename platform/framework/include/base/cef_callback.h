// Closures: work handed to another thread. base::Bind binds like std::bind;
// base::Unretained marks a raw object pointer whose lifetime the caller
// guarantees.
#pragma once

#include <functional>
#include <utility>

namespace base {

using Closure = std::function<void()>;

template <class F, class... Args>
auto Bind(F&& f, Args&&... args) {
  return std::bind(std::forward<F>(f), std::forward<Args>(args)...);
}

template <class T>
T* Unretained(T* p) {
  return p;
}

}  // namespace base
