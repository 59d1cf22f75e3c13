#pragma once

#include <optional>
#include <utility>

#include "app/progress/HistoryStore.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

// Listens to the game scene's questions and keeps each answer in the HistoryStore: the item a
// game asks for ("QuestionAudio"), the wrong taps before the right one ("OnWrong", "OnCorrect"),
// and a question still open when the scene ends or the app closes, as left unanswered. The games
// know nothing of it.
class ProgressRecorder : public ComponentOf<ProgressRecorder> {
  public:
    // Set in the scene: the level being played (the mixed one too), or -1 when none was chosen.
    int level = -1;

    void onEnable() override;
    void onDisable() override;
    void onQuit() override;

    void OnStartMessage(const BusMessage& message);
    void OnQuestionAudio(const BusMessage& message);
    void OnWrong(const BusMessage& message);
    void OnCorrect(const BusMessage& message);

    // The open question, if any (for tests and the dump).
    const std::optional<HistoryStore::Answer>& open() const { return open_; }
    void describe(nlohmann::json& j) const override;

  private:
    void keep(const HistoryStore::Answer& answer, std::optional<int> finishedSet);
    void leaveOpenQuestion();
    // The level's game for a finished set: its board, or the mixed level.
    std::optional<int> setGame() const;

    std::optional<HistoryStore::Answer> open_;
    // A start message heard before its question: the game and the difficulty.
    std::optional<std::pair<int, int>> pendingStart_;
    bool difficultyKnown_ = false;  // the open question's difficulty came with its start
    int rightThisVisit_ = 0;
};

}  // namespace tl
