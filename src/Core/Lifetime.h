#pragma once

#include <memory>

namespace vantro {

// A liveness token for objects that are not held by std::shared_ptr (widgets, stack objects).
// Make it a member: it dies with its owner, and every subscription made through it goes inert.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<const void> token() const { return token_; }

  private:
    std::shared_ptr<char> token_;
};

// What a subscription keeps of its observer: identity by address, and a weak liveness check.
// Only made from a shared_ptr or a Lifetime, so a dead observer can never be called.
class ObserverRef {
  public:
    template <class T>
    ObserverRef(const std::shared_ptr<T>& owner)  // NOLINT(google-explicit-constructor)
        : alive_(std::static_pointer_cast<const void>(owner)), identity_(owner.get()) {}
    template <class T>
    ObserverRef(const std::weak_ptr<T>& owner)  // NOLINT(google-explicit-constructor)
        : ObserverRef(owner.lock()) {}
    ObserverRef(const Lifetime& lifetime)  // NOLINT(google-explicit-constructor)
        : alive_(lifetime.token()), identity_(&lifetime) {}

    bool isAlive() const { return identity_ != nullptr && !alive_.expired(); }
    // Keeps a shared owner alive while it is called; null once it has ended.
    std::shared_ptr<const void> lock() const {
        return identity_ != nullptr ? alive_.lock() : nullptr;
    }
    const void* identity() const { return identity_; }

  private:
    std::weak_ptr<const void> alive_;
    const void* identity_ = nullptr;
};

}  // namespace vantro
