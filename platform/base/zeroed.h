// A table of zero-valued elements that costs memory only where it is written. calloc
// takes large blocks straight from the system, whose pages are zero until touched, so
// unlike a value-initialised vector nothing is cleared (or mapped) at start-up. For
// element types whose zero bits are their zero value (numbers, pointers).
#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace base {

template <typename T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZeroedArray() = default;
  explicit ZeroedArray(size_t size)
      : size_(size), data_(static_cast<T*>(std::calloc(size ? size : 1, sizeof(T))), &std::free) {
    if (!data_) throw std::bad_alloc();
  }

  T& operator[](size_t i) { return data_.get()[i]; }
  const T& operator[](size_t i) const { return data_.get()[i]; }
  T* data() { return data_.get(); }
  size_t size() const { return size_; }

 private:
  size_t size_ = 0;
  std::unique_ptr<T, void (*)(void*)> data_{nullptr, &std::free};
};

}  // namespace base
