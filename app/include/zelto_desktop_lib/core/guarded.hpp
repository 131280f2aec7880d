// A value behind its own lock that remembers when a holder failed: a guard released while
// an exception unwinds marks the lock broken, and every later holder can see that.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace zelto_desktop_lib {

template <class T>
class Guarded {
 public:
  class Locked {
   public:
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() {
      if (std::uncaught_exceptions() > unwinding_at_entry_) owner_->broken_.store(true);
    }

    // True when some earlier holder failed while holding the lock.
    bool broken() const { return was_broken_; }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    friend class Guarded;
    explicit Locked(Guarded& owner)
        : owner_(&owner),
          lock_(owner.mu_),
          was_broken_(owner.broken_.load()),
          unwinding_at_entry_(std::uncaught_exceptions()) {}

    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    bool was_broken_;
    int unwinding_at_entry_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Locked lock() { return Locked(*this); }

 private:
  std::mutex mu_;
  std::atomic<bool> broken_{false};
  T value_{};
};

}  // namespace zelto_desktop_lib
