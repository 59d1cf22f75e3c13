#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

// The mascot's reaction to answers: "Yes" for a right one, "No" for a wrong one.
class CharacterController : public ComponentOf<CharacterController> {
  public:
    void onCreate() override;
    void OnCorrect(const BusMessage& message);
    void OnWrong(const BusMessage& message);

  private:
    void play(const char* state);
};

}  // namespace tl
