/*
 * Turns the messages of a game scene into history records. A start message brings the difficulty,
 * a question message opens an answer in open_, wrong taps add to it, and the right tap writes it
 * through keep. One question is open at a time, and a new question, the end of the scene or
 * quitting closes it as left. Start and question may arrive in either order.
 */
#include "app/progress/ProgressRecorder.h"

#include <string_view>

#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"
#include "app/contracts/Messages.h"
#include "engine/core/Engine.h"

namespace tl {

void ProgressRecorder::onEnable() {
    if (!HistoryStore::current(engine())) return;  // nowhere to keep anything
    for (const GameInfo& b : kGames) subscribe<&ProgressRecorder::OnStartMessage>(b.start);
    subscribe<&ProgressRecorder::OnQuestionAudio>(msg::QuestionAudio);
    subscribe<&ProgressRecorder::OnWrong>(msg::OnWrong);
    subscribe<&ProgressRecorder::OnCorrect>(msg::OnCorrect);
}

void ProgressRecorder::onDisable() {
    // The scene is ending (Home, or a scene change) with a question still asked.
    leaveOpenQuestion();
}

// Quitting may come together with onDisable; leaveOpenQuestion empties open_, so the question is
// still recorded once.
void ProgressRecorder::onQuit() {
    leaveOpenQuestion();
}

void ProgressRecorder::OnStartMessage(const BusMessage& message) {
    const int game = gameRowByStart(message.type);
    // A game that heard its start before this component has already asked: its question is open
    // and takes the difficulty now. Otherwise the question follows within this delivery.
    if (open_ && open_->game == game && !difficultyKnown_) {
        open_->difficulty = message.asInt();
        difficultyKnown_ = true;
        return;
    }
    pendingStart_ = {game, message.asInt()};
}

void ProgressRecorder::OnQuestionAudio(const BusMessage& message) {
    const StringPair said = message.asPair();
    const int game = gameRowByStart(said[0]);
    if (game < 0) return;
    std::string item = said[1];
    if (const char* kept = kGames[static_cast<size_t>(game)].keptItem) item = kept;  // it names no picture
    if (item.empty()) return;
    // The same question spoken again is not a new one.
    if (open_ && open_->game == game && open_->item == item) return;
    // A different question while one is open means the earlier one was not answered, so it is
    // written as left first.
    leaveOpenQuestion();
    HistoryStore::Answer a;
    a.game = game;
    a.item = std::move(item);
    a.mixed = setGame() == HistoryStore::mixed();
    difficultyKnown_ = pendingStart_ && pendingStart_->first == game;
    if (difficultyKnown_) a.difficulty = pendingStart_->second;
    // Dropped even when it belonged to another game, so an old difficulty cannot attach itself to
    // a later question.
    pendingStart_.reset();
    open_ = std::move(a);
}

void ProgressRecorder::OnWrong(const BusMessage&) {
    if (open_) ++open_->wrongTaps;
}

void ProgressRecorder::OnCorrect(const BusMessage&) {
    if (!open_) return;
    ++rightThisVisit_;
    // Right answers alone count towards a set; questions left open do not. If kSetSize were 10,
    // the 10th and 20th right answers would each record a finished set.
    const bool setDone = rightThisVisit_ % kSetSize == 0;
    keep(*open_, setDone ? setGame() : std::nullopt);
    open_.reset();
}

void ProgressRecorder::leaveOpenQuestion() {
    if (!open_) return;
    HistoryStore::Answer a = *open_;
    open_.reset();
    a.left = true;
    keep(a, std::nullopt);
}

void ProgressRecorder::keep(const HistoryStore::Answer& answer, std::optional<int> finishedSet) {
    HistoryStore* store = HistoryStore::current(engine());
    if (!store) return;
    if (!store->record(HistoryStore::dayOf(engine().clock().localTicks()), answer, finishedSet))
        engine().log("Progress: an answer could not be kept");
}

std::optional<int> ProgressRecorder::setGame() const {
    // Tested before the range check, which would turn the mixed level away. Other levels run from
    // 0 to mixedLevel() - 1, and -1 for no level gives no set.
    if (level == mixedLevel()) return HistoryStore::mixed();
    if (level < 0 || level >= mixedLevel()) return std::nullopt;
    return kLevels[static_cast<size_t>(level)].board;
}

void ProgressRecorder::describe(nlohmann::json& j) const {
    if (!open_) return;
    j["asking"] = {{"game", kGames[static_cast<size_t>(open_->game)].start},
                   {"difficulty", open_->difficulty},
                   {"item", open_->item},
                   {"wrongTaps", open_->wrongTaps}};
}

}  // namespace tl
