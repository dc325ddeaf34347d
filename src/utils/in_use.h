#pragma once
// The instance of a service that the program's free functions reach (the back end that input
// goes to, the screen that captures come from, ...). The owner of an instance puts it in use for
// its own lifetime with an InUse<T> object; destroying that object puts the previous one (if any)
// back, so that scopes nest (a test's session inside a test program). Nothing else owns or
// replaces the instance, so a reference taken from in_use<T>() stays valid while its owner lives.
#include <atomic>

namespace grindle {

template <class T>
class InUse {
 public:
  explicit InUse(T& instance) : instance_(&instance), previous_(slot().exchange(&instance)) {}
  ~InUse() {
    T* expected = instance_;
    slot().compare_exchange_strong(expected, previous_);  // a scope ends in reverse order of its start
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

  // The instance in use, or null.
  static T* get() { return slot().load(std::memory_order_acquire); }

 private:
  static std::atomic<T*>& slot() {
    static std::atomic<T*> current{nullptr};
    return current;
  }
  T* instance_;
  T* previous_;
};

// The instance of T in use, or null.
template <class T>
T* in_use() {
  return InUse<T>::get();
}

}  // namespace grindle
