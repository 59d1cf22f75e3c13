#pragma once

#include <string>

#include "app/contracts/Levels.h"
#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"

namespace tl {

class TextLabel;
class ProgressStars;

// The child's progress through a set of five questions; the fifth right answer leads to the
// sticker scene.
class ScoreManager : public ComponentOf<ScoreManager>, public SingleInstance<ScoreManager> {
  public:
    static constexpr int kSetSize = tl::kSetSize;  // the one set size, kept where the score is

    TextLabel* tmp = nullptr;
    ProgressStars* stars = nullptr;  // the same progress as stars, set in the scene
    int questionNumber = 1;

    void onCreate() override;
    void increaseQuestionNumber();
    Routine getSticker();
    void remap(const CloneMap& map) override;

    static std::string progressText(int number) {
        return std::to_string(number) + "/" + std::to_string(kSetSize);
    }
};

}  // namespace tl
