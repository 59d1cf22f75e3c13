#pragma once

namespace tl {

// Implemented by components that must reset themselves when their pooled object is reused.
class IRecyle {
  public:
    virtual ~IRecyle() = default;
    // The object is handed out again.
    virtual void Restart() = 0;
    // The object is returned to its pool.
    virtual void Shutdown() = 0;
};

}  // namespace tl
