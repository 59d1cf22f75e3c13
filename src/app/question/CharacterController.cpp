#include "app/question/CharacterController.h"

#include "app/contracts/Messages.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace tl {

void CharacterController::onCreate() {
    engine().bus().subscribe(msg::OnCorrect, Handler::of<&CharacterController::OnCorrect>(this), true);
    engine().bus().subscribe(msg::OnWrong, Handler::of<&CharacterController::OnWrong>(this), true);
}

void CharacterController::onDisable() {
    engine().bus().unsubscribe(msg::OnCorrect, Handler::of<&CharacterController::OnCorrect>(this), true);
    engine().bus().unsubscribe(msg::OnWrong, Handler::of<&CharacterController::OnWrong>(this), true);
}

void CharacterController::play(const char* state) {
    if (auto* animator = object().get<Animator>()) animator->play(state);
}

void CharacterController::OnCorrect(const BusMessage&) {
    play("Yes");
}

void CharacterController::OnWrong(const BusMessage&) {
    play("No");
}

}  // namespace tl
