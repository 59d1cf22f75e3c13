/*
 * Keeps a per-child switch in that child's preferences and, when it is on, sometimes replaces the
 * level drawn for a mixed question with one that asks an often missed item again. The Engine
 * overloads find the playing child's preferences and hand them to the PrefStore ones, where null
 * reads as off and cannot be set. mixedLevel leaves its choice of item in a QuestionHint service
 * for the game to pick up.
 */
#include "app/progress/Practice.h"

#include <memory>

#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"
#include "app/contracts/QuestionHint.h"
#include "app/family/Children.h"
#include "app/progress/HistoryStore.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"

namespace tl {

bool Practice::on(const PrefStore* prefs) {
    return prefs && prefs->getInt(kPrefKey, 0) == 1;
}

bool Practice::set(PrefStore* prefs, bool on) {
    return prefs && prefs->setInt(kPrefKey, on ? 1 : 0);
}

bool Practice::on(const Engine& engine) {
    return on(Children::currentPrefs(engine));
}

bool Practice::set(Engine& engine, bool on) {
    return set(Children::currentPrefs(engine), on);
}

int Practice::mixedLevel(Engine& engine, int drawnLevel) {
    if (!on(engine)) return drawnLevel;  // exactly the usual draw: nothing more is drawn
    const HistoryStore* store = HistoryStore::current(engine);
    if (!store) return drawnLevel;
    const std::vector<HistoryStore::Item> tricky = store->mostMissed(kTricky);
    if (tricky.empty()) return drawnLevel;
    // One draw decides both whether and which, so the two cannot follow each other's pattern.
    const int n = static_cast<int>(tricky.size());
    // With five tricky items the draw spans about twenty values: 0 to 4 each pick an item, the
    // rest keep the usual level.
    const int r = engine.random().range(0, kOneIn * n);
    if (r >= n) return drawnLevel;
    const HistoryStore::Item& pick = tricky[static_cast<size_t>(r)];
    // An item whose game and difficulty match no level falls out of the loop, so the drawn level
    // stands and no hint is written.
    for (size_t level = 0; level < kLevels.size(); ++level) {
        const Level& l = kLevels[level];
        if (l.board != pick.game || l.difficulty != pick.difficulty) continue;
        QuestionHint* hint = engine.service<QuestionHint>();
        if (!hint) hint = &engine.addService(std::make_shared<QuestionHint>());
        hint->game = kGames[static_cast<size_t>(l.board)].start;
        hint->item = pick.item;
        return static_cast<int>(level);
    }
    return drawnLevel;
}

}  // namespace tl
