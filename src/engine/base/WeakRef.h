#pragma once

#include <memory>

namespace tl {

// Every scene object and component carries a life token; a WeakRef watches it and reads as
// empty once its target has been destroyed.
using LifeToken = std::shared_ptr<const int>;

inline LifeToken makeLifeToken() {
    return std::make_shared<const int>(0);
}

template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(T* target, const LifeToken& token) : target_(target), token_(token) {}
    // Builds from anything that exposes lifeToken(), e.g. WeakRef<Foo>(fooPtr).
    explicit WeakRef(T* target) : target_(target) {
        if (target) token_ = target->lifeToken();
    }

    T* get() const { return token_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        target_ = nullptr;
        token_.reset();
    }

  private:
    T* target_ = nullptr;
    std::weak_ptr<const int> token_;
};

}  // namespace tl
