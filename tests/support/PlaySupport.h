#pragma once

#include <string>

#include "app/games/ChoiceBoard.h"
#include "app/shell/MainAppManager.h"
#include "engine/core/Drawable.h"
#include "engine/core/Engine.h"

namespace tl::test {

// Plays the real game in-process as a child would, for the soak test and the benchmarks.

// The game whose board is on show (its right slot active), or nullptr between questions.
inline ChoiceBoard* gameOnShow(Engine& engine) {
    ChoiceBoard* found = nullptr;
    engine.scenes().forEachObject([&](SceneObject& o) {
        for (auto& c : o.components()) {
            auto* game = dynamic_cast<ChoiceBoard*>(c.get());
            if (!found && game && game->isEnabled() && game->ranPlace >= 0 &&
                static_cast<size_t>(game->ranPlace) < game->btn.size() &&
                game->btn[static_cast<size_t>(game->ranPlace)]->activeInHierarchy())
                found = game;
        }
    });
    return found;
}

// Taps the right answer of the question on show; false when there is none.
inline bool answerRight(Engine& engine) {
    ChoiceBoard* game = gameOnShow(engine);
    if (!game) return false;
    SceneObject& b = *game->btn[static_cast<size_t>(game->ranPlace)];
    Vec3 at = b.position();
    for (auto& c : b.components())
        if (auto* d = dynamic_cast<Drawable*>(c.get()))
            if (auto r = d->worldRect()) at = r->center();
    engine.input().push({InputEvent::Kind::PointerDown, at, {}});
    engine.input().push({InputEvent::Kind::PointerUp, at, {}});
    return true;
}

// Opens a level's game scene from wherever the run is.
inline void openLevel(Engine& engine, int level) {
    if (MainAppManager* m = MainAppManager::Instance()) m->levelNumber = level;
    engine.scenes().load("GameScene");
    engine.step(1.0 / 30.0);
    engine.step(1.0 / 30.0);
}

}  // namespace tl::test
