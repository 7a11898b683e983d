// Owns one object that the host handed out and releases it with its Free() on every path out
// of the scope, error paths included. Move-only; an empty HostRef owns nothing.
#pragma once

#include <utility>

namespace toolintf {

template <typename T>
class HostRef {
 public:
  HostRef() = default;
  explicit HostRef(T* object) : object_(object) {}
  ~HostRef() { reset(); }

  HostRef(HostRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  HostRef& operator=(HostRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  HostRef(const HostRef&) = delete;
  HostRef& operator=(const HostRef&) = delete;

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Releases the object now (before the scope ends), leaving this empty.
  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Free();
  }

 private:
  T* object_ = nullptr;
};

}  // namespace toolintf
