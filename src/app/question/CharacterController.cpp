/*
 * Turns the two answer messages into animator states on the same object.
 */
#include "app/question/CharacterController.h"

#include "app/contracts/Messages.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace tl {

void CharacterController::onCreate() {
    subscribe<&CharacterController::OnCorrect>(msg::OnCorrect);
    subscribe<&CharacterController::OnWrong>(msg::OnWrong);
}

void CharacterController::play(const char* state) {
    // The animator is looked up at each answer, so none needs to exist at creation, and without
    // one the answer is ignored.
    if (auto* animator = object().get<Animator>()) animator->play(state);
}

void CharacterController::OnCorrect(const BusMessage&) {
    play("Yes");
}

void CharacterController::OnWrong(const BusMessage&) {
    play("No");
}

}  // namespace tl
