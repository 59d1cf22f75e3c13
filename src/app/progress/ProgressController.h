#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/progress/HistoryStore.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace tl {

class PrefStore;
class SceneObject;
class TextLabel;

// The grown-ups' progress panel: the settings panel's "Progress" button asks the parent gate,
// and an accepted year opens the panel with what the HistoryStore holds. It also switches the
// practice of the tricky items on the mixed level, and clears the history after asking once more.
// It sits on an object that stays active, so it hears the gate while its panel is hidden.
// In a family of several children it shows one child at a time, the one playing first, and
// switches between them; the practice switch and "Clear history" are that child's.
class ProgressController : public ComponentOf<ProgressController> {
  public:
    // The gate's destination key for this panel, and the action word it answers with.
    static constexpr const char* kGateKey = "PROGRESS";
    static constexpr const char* kGateWord = "progress";

    // One game's line: sets, questions answered, the share right at the first tap and its bar.
    struct Row {
        TextLabel* sets = nullptr;
        TextLabel* questions = nullptr;
        TextLabel* share = nullptr;
        SceneObject* bar = nullptr;  // scaled along x to the share, from the left edge of its track
        float barWidth = 1.0f;
    };
    // A day's bar, scaled up from its base, with the count above it.
    struct DayBar {
        SceneObject* bar = nullptr;
        TextLabel* count = nullptr;
        TextLabel* weekday = nullptr;
        float height = 1.0f;
        float base = 0.0f;
    };

    SceneObject* progressPanel = nullptr;
    SceneObject* settingsPanel = nullptr;
    SceneObject* clearConfirm = nullptr;
    // By row in kGames, then the mixed level (HistoryStore::mixed()).
    std::vector<Row> rows = std::vector<Row>(kGames.size() + 1);
    std::vector<TextLabel*> missed;  // chips, most missed first; unused ones hidden
    std::vector<TextLabel*> mastered;
    TextLabel* missedNone = nullptr;  // shown when there is nothing to list
    TextLabel* masteredNone = nullptr;
    std::array<DayBar, HistoryStore::kDays> days{};
    TextLabel* practiceText = nullptr;
    SceneObject* gear = nullptr;  // the settings button, put away while the panel is open
    float chipsRight = 0.0f;      // where a line of chips ends (local x); 0 keeps them where they are
    // Whose progress is shown: the child's picture and name, and the switch to the others (shown
    // only when there are others). `pictures` by the family's picture names, in their order.
    SceneObject* childSwitch = nullptr;
    SceneObject* childPicture = nullptr;
    TextLabel* childName = nullptr;
    std::vector<SpriteRef> pictures;
    size_t shown = 0;

    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void describe(nlohmann::json& j) const override;

    // The settings panel's "Progress" button.
    void openTapped();
    void OnParentGateReturn(const BusMessage& message);
    void closeTapped();
    void practiceTapped();
    void clearTapped();
    void clearConfirmed();
    void clearCancelled();
    void nextChild();
    void previousChild();

    // Fills the panel from the store: at once with what is quick, the figures when the worker has
    // read them (until then they read "…").
    void refresh();
    bool reading() const { return reading_ != nullptr; }
    bool practiceOn() const;

    // How an item is shown: letters as capitals, the odd one out by its game's name.
    static std::string itemLabel(int game, const std::string& item);
    static std::string shareText(int firstTry, int answered);

  private:
    void pop();
    void showChild(size_t index);
    PrefStore* shownPrefs() const;
    HistoryStore* shownHistory() const;
    void show(const HistoryStore::Summary& s, int64_t today);
    void showReading();

    // The panel's words, made ahead a few a frame while the gate asks for the year, so the frame
    // that opens the panel does not make them all at once.
    std::vector<TextLabel*> unmade_;
    std::shared_ptr<const HistoryStore::Reading> reading_;
    int64_t readingToday_ = 0;
};

}  // namespace tl
