#include "app/question/QuestionRepeater.h"

#include "app/contracts/Messages.h"
#include "app/question/QuestionAudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace tl {

void QuestionRepeater::onEnable() {
    subscribe<&QuestionRepeater::OnQuestion>(msg::QuestionAudio);
    subscribe<&QuestionRepeater::OnWrong>(msg::OnWrong);
    subscribe<&QuestionRepeater::OnCorrect>(msg::OnCorrect);
}

void QuestionRepeater::OnQuestion(const BusMessage&) {
    asking_ = true;
    repeats_ = 0;
    quiet_ = 0.0f;
}

void QuestionRepeater::OnWrong(const BusMessage&) {
    wrongAt_ = engine().time();
    repeats_ = 0;
    quiet_ = 0.0f;
}

void QuestionRepeater::OnCorrect(const BusMessage&) {
    asking_ = false;  // the reward runs until the next question is asked
}

bool QuestionRepeater::upright() const {
    const Renderer* screen = engine().service<Renderer>();
    return screen && screen->portrait();
}

bool QuestionRepeater::busy() const {
    if (!asking_ || !voice || engine().scenes().changing() || upright()) return true;
    if (engine().time() - wrongAt_ < feedbackSeconds) return true;
    return voice->speaking();
}

void QuestionRepeater::onFrame() {
    const bool turnedBack = wasUpright_ && !upright();
    wasUpright_ = upright();
    // The question asked while the screen stood upright was heard behind the turn-me picture, if
    // at all: once the game is in view again it is asked again.
    if (turnedBack && !busy()) {
        repeats_ = 0;
        sayAgain("when the screen was turned back");
        return;
    }
    // The quiet is counted only once the voice and the feedback have finished.
    if (busy()) return;
    quiet_ += engine().deltaTime();
    const float wait = repeats_ == 0 ? firstWait : secondWait;
    if (repeats_ < 2 && quiet_ >= wait) {
        ++repeats_;
        sayAgain("after a wait");
    }
}

void QuestionRepeater::repeatQuestion() {
    if (busy()) return;
    repeats_ = 0;  // the child asked: the waiting repeats start over
    sayAgain("on a tap");
}

void QuestionRepeater::sayAgain(const char* why) {
    quiet_ = 0.0f;
    if (!voice->repeatQuestion()) return;
    engine().log(std::string("question said again ") + why);
    if (listener) listener->play("Listen");
}

void QuestionRepeater::remap(const CloneMap& map) {
    voice = map.map(voice);
    listener = map.map(listener);
}

}  // namespace tl
