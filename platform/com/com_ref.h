// Holds one reference to a COM interface and releases it: for callers of
// COM objects, the module's and the stand-in's.
#pragma once

#include <utility>

namespace zefwin {

// Holds one reference to an interface and releases it.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : p_(adopted) {}
  ComRef(const ComRef& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComRef& operator=(ComRef other) {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComRef() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference to the caller.
  T* detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  // The slot an out-parameter fills; the old reference is dropped.
  T** put() {
    *this = ComRef();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace zefwin
