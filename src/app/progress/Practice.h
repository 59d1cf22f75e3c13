#pragma once

namespace tl {

class Engine;
class PrefStore;

// Practice of the tricky items, a grown-up's choice kept in each child's PrefStore (off until switched on).
// When on, the mixed level asks, about one question in kOneIn, one of the kTricky items most often
// missed at the first tap and not yet mastered: its game at the difficulty it was asked at, with
// that item as the target (a QuestionHint the game takes). Off, nothing is drawn or changed.
class Practice {
  public:
    static constexpr const char* kPrefKey = "practiceTrickyItems";  // 1 on, anything else off
    static constexpr int kOneIn = 4;
    static constexpr int kTricky = 5;

    // The playing child's switch.
    static bool on(const Engine& engine);
    static bool set(Engine& engine, bool on);
    // A given child's switch, kept in that child's preferences.
    static bool on(const PrefStore* prefs);
    static bool set(PrefStore* prefs, bool on);
    // The level to play on the mixed level, given the one its usual draw gave.
    static int mixedLevel(Engine& engine, int drawnLevel);
};

}  // namespace tl
