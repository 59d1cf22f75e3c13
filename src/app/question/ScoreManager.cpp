#include "app/question/ScoreManager.h"

#include <algorithm>

#include "app/contracts/SceneNames.h"
#include "app/question/ProgressStars.h"
#include "engine/core/Engine.h"
#include "engine/ui/TextLabel.h"

namespace tl {

void ScoreManager::onCreate() {
    claimInstance(*this, Keep::WithScene);
    questionNumber = 1;
    tmp = object().get<TextLabel>();
    if (tmp) tmp->setText(progressText(questionNumber));
}

void ScoreManager::increaseQuestionNumber() {
    ++questionNumber;
    // One star for each right answer so far; all five stay lit while the set's reward plays.
    if (stars) stars->show(std::min(questionNumber - 1, kSetSize));
    if (questionNumber <= kSetSize) {
        if (tmp) tmp->setText(progressText(questionNumber));
        return;
    }
    // The set is complete: the text stays at 5/5 while the reward plays out, and the sticker
    // scene's pictures are made meanwhile, so that its first frame does not wait for them.
    engine().scenes().warmAhead(scene::StickerScene);
    startRoutine(getSticker());
    questionNumber = 1;
}

void ScoreManager::remap(const CloneMap& map) {
    stars = map.map(stars);
}

Routine ScoreManager::getSticker() {
    co_await waitSeconds(2);
    engine().scenes().load(scene::StickerScene);
}

}  // namespace tl
