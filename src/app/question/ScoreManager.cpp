#include "app/question/ScoreManager.h"

#include "engine/core/Engine.h"
#include "engine/render/TextLabel.h"

namespace tl {

WeakRef<ScoreManager> ScoreManager::_instance;

void ScoreManager::onCreate() {
    if (_instance)
        engine().destroy(object());
    else
        _instance = WeakRef<ScoreManager>(this);
    questionNumber = 1;
    tmp = object().get<TextLabel>();
    if (tmp) tmp->setText(progressText(questionNumber));
}

void ScoreManager::increaseQuestionNumber() {
    ++questionNumber;
    if (questionNumber <= kSetSize) {
        if (tmp) tmp->setText(progressText(questionNumber));
        return;
    }
    // The set is complete: the text stays at 5/5 while the reward plays out.
    startRoutine(getSticker());
    questionNumber = 1;
}

Routine ScoreManager::getSticker() {
    co_await waitSeconds(2);
    engine().loadScene("StickerScene");
}

}  // namespace tl
