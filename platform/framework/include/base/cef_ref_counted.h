// Reference counting, the one idiom for every object shared across threads or
// with the framework: classes derive from CefBaseRefCounted (virtually, so a
// class with several framework interfaces has one count), add
// IMPLEMENT_REFCOUNTING, and are held by scoped_refptr / CefRefPtr.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

// Lets objects delete themselves when their last holder lets go. A class gets its count from
// IMPLEMENT_REFCOUNTING, and scoped_refptr calls AddRef and Release as it is copied and destroyed.
// The count starts at 0, so a new object belongs to nobody until a first scoped_refptr raises it
// to 1. The destructor is protected, so holders cannot delete through this interface and must use
// Release.
class CefBaseRefCounted {
 public:
  virtual void AddRef() const = 0;
  // True when this call released the last reference (the object is gone).
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  virtual ~CefBaseRefCounted() = default;
};

// The thread-safe count behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
 public:
  CefRefCount() = default;
  CefRefCount(const CefRefCount&) = delete;
  CefRefCount& operator=(const CefRefCount&) = delete;

  // Relaxed order is enough, because whoever adds a reference already has access to the object
  // through an existing one.
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // fetch_sub returns the count before the subtraction: going from 2 to 1 yields 2 and false,
  // going from 1 to 0 yields 1 and true. The acquire-release order makes the other threads'
  // earlier writes visible before the object is deleted.
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  // A snapshot: when it is true and the caller holds that one reference, no other counted holder
  // exists.
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) >= 1; }

 private:
  // Mutable because AddRef and Release are const, so that pointers to const objects can be counted
  // too.
  mutable std::atomic<int> count_{0};
};

// Goes last in a class, followed by a semicolon: it leaves the access at private and ends in an
// unterminated member. The delete runs inside ClassName, so its destructor may be private.
#define IMPLEMENT_REFCOUNTING(ClassName)                                    \
 public:                                                                    \
  void AddRef() const override { ref_count_.AddRef(); }                     \
  bool Release() const override {                                           \
    if (ref_count_.Release()) {                                             \
      delete static_cast<const ClassName*>(this);                           \
      return true;                                                          \
    }                                                                       \
    return false;                                                           \
  }                                                                         \
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }        \
  bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); } \
                                                                            \
 private:                                                                   \
  CefRefCount ref_count_

template <class T>
class scoped_refptr {
 public:
  using element_type = T;

  scoped_refptr() = default;
  scoped_refptr(std::nullptr_t) {}
  // Adds a reference of its own and does not take over one the caller already holds.
  scoped_refptr(T* p) : ptr_(p) {
    if (ptr_)
      ptr_->AddRef();
  }
  scoped_refptr(const scoped_refptr& r) : scoped_refptr(r.ptr_) {}
  // The reference changes hands without touching the count; the source is left null, so its
  // destructor releases nothing.
  scoped_refptr(scoped_refptr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <class U>
  scoped_refptr(const scoped_refptr<U>& r) : scoped_refptr(r.get()) {}
  // Sets ptr_ directly, since going through the T* constructor would add a reference that nobody
  // releases.
  template <class U>
  scoped_refptr(scoped_refptr<U>&& r) noexcept : ptr_(r.release_ownership()) {}
  ~scoped_refptr() {
    if (ptr_)
      ptr_->Release();
  }

  // Taking `r` by value serves copies and moves alike. The new reference exists before the old one
  // is released, when `r` goes out of scope, so assigning a pointer to itself is harmless.
  scoped_refptr& operator=(scoped_refptr r) noexcept {
    swap(r);
    return *this;
  }

  // Adds no reference: the result is good only while some holder keeps the object alive.
  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  void swap(scoped_refptr& r) noexcept { std::swap(ptr_, r.ptr_); }
  void reset() { scoped_refptr().swap(*this); }

  // Hands the reference to the caller without releasing it; used by moves
  // between pointer types.
  T* release_ownership() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

 private:
  T* ptr_ = nullptr;
};

template <class T, class U>
bool operator==(const scoped_refptr<T>& a, const scoped_refptr<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const scoped_refptr<T>& a, const scoped_refptr<U>& b) { return a.get() != b.get(); }
template <class T>
bool operator==(const scoped_refptr<T>& a, std::nullptr_t) { return !a; }
template <class T>
bool operator!=(const scoped_refptr<T>& a, std::nullptr_t) { return static_cast<bool>(a); }
template <class T>
bool operator==(const scoped_refptr<T>& a, const T* b) { return a.get() == b; }
template <class T>
bool operator!=(const scoped_refptr<T>& a, const T* b) { return a.get() != b; }
// Orders by address, not by content, which lets these pointers be keys in ordered containers.
template <class T, class U>
bool operator<(const scoped_refptr<T>& a, const scoped_refptr<U>& b) { return a.get() < b.get(); }

template <class T>
using CefRefPtr = scoped_refptr<T>;

// A plain pointer that keeps nothing alive.
template <class T>
using CefRawPtr = T*;
