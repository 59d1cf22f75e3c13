#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/contracts/Games.h"
#include "engine/base/Vec3.h"
#include "engine/bus/BusMessage.h"
#include "engine/bus/Handler.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace tl {

class SceneObject;

// What every choice-board game shares: the whole question start (target, board fill, caption,
// spoken question), the answer check with its feedback messages, and the reward flight to the
// board's spot. Each game chooses its sprite set and says what differs: how the target is drawn,
// how the other slots are filled, the word the question names, the reward. Its start message,
// caption, spoken question and picture sets are its row of the game table (kGames).
class ChoiceBoard : public Component {
  public:
    // Stands for the target's word in a caption: "Which color is {name}?".
    static constexpr const char* kName = "{name}";

    // This game's row of the game table.
    const GameInfo& info() const { return kGames[static_cast<size_t>(game_)]; }
    // The game's picture sets by difficulty, its fields in order (the scene fills them from the row).
    virtual std::vector<std::vector<SpriteRef>*> pictureSets() = 0;

    std::vector<SceneObject*> btn;          // answer buttons; the index is the slot number
    SceneObject* board = nullptr;           // the spot a right answer flies to
    int findColor = 0;                      // index of the target in the set in use
    int ranPlace = 0;                       // slot that shows the target
    std::array<Vec3, 4> currentPosition{};  // home positions at question start

    // The tap handler of slot `num`, bound to each answer button.
    void checkIfcorrect(int num);
    // Completion of the reward animation: everything home, then the next question.
    void MyCallback();

    void remap(const CloneMap& map) override;

  protected:
    explicit ChoiceBoard(int game) : game_(game) {}
    ChoiceBoard(const ChoiceBoard&) = default;

    // Asks one question over `set` on the board's btn.size() slots: draws the target and fills
    // the board, publishes the row's caption (its "{name}" the target's word in the current language), opens
    // the buttons and shows the pictures, then publishes "QuestionAudio" with {start message, word}. A set
    // too small for the board's fill asks nothing and is logged.
    void ask(const std::vector<SpriteRef>& set);

    // The set in use for `difficulty`: pictureSets()[difficulty - 1], or `inUse` unchanged for any other.
    void chooseSet(int difficulty, std::vector<SpriteRef>& inUse);

    // Hooks for what a game does differently; the defaults are the colour game's.
    // The fewest pictures the fill can work with: a target and a different one for each other slot.
    virtual size_t minimumSet() const { return btn.size() + 1; }
    virtual int drawTarget(int n) { return draw(0, n - 1); }
    // Draws the other slots' pictures and the right slot (sets ranPlace); returns the picture index
    // of every slot.
    virtual std::vector<int> fill(int n);
    // The word the caption and the spoken question name.
    virtual std::string word(const std::vector<SpriteRef>& set) const;
    // The context of that word in the catalogues: its pictures' folder ("colors").
    virtual const char* wordContext() const { return info().sets[0].folder; }
    // The right-answer reward: the picture flies to the board's spot over 1 s and grows for 3 s.
    virtual void reward(int num);

    // Uniform draw from a to b, both included.
    int draw(int a, int b);
    // Pairwise different indices below n, one per slot, none equal to `target`, drawn again as a
    // whole until accepted.
    std::vector<int> drawDistractors(int n, int target);
    // The slot for the right answer: eight values folded onto four slots.
    int drawSlot();
    void publish(const char* type, BusData data = 1);

  private:
    void seedFromClock();
    // A target chosen for this question from outside (the practice of tricky items), when it is
    // in the set in use, replaces the drawn one.
    void takeHint(const std::vector<SpriteRef>& set, const char* audioKey);
    // Shows and enables every button and records their home positions.
    void openButtons();
    void setImage(size_t slot, const SpriteRef& sprite);

    int game_;  // its row in kGames
};

}  // namespace tl
