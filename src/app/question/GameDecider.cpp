#include "app/question/GameDecider.h"

#include "app/progress/Practice.h"
#include "app/shell/MusicManager.h"
#include "engine/core/Engine.h"

namespace tl {

void GameDecider::onCreate() {
    SceneObject* manager = engine().scenes().find("MainAppManager");
    if (!manager) return;  // no level to play: this scene asks nothing
    if (auto* m = manager->get<MainAppManager>()) mainAppManager = WeakRef<MainAppManager>(m);
    subscribe<&GameDecider::decideGame>(msg::GameDecider);
    // Quieter music under the spoken questions.
    if (MusicManager* music = MusicManager::Instance()) music->setVolume(0.1f);
    // Held for the bus's first step, by when every component of the scene has subscribed.
    engine().bus().publish(this, msg::GameDecider, 1, 0.01f);
}

void GameDecider::decideGame(const BusMessage&) {
    engine().random().seed(engine().clock().seedTicks());
    OnStartGame();
}

void GameDecider::OnStartGame() {
    MainAppManager* manager = mainAppManager.get();
    if (!manager) return;
    int level = manager->levelNumber;
    if (level == mixedLevel()) {
        const int drawn = engine().random().range(0, static_cast<int>(kMixedDraw.size()));
        level = Practice::mixedLevel(engine(), kMixedDraw[static_cast<size_t>(drawn)]);
    }
    for (SceneObject* board : gameList)
        if (board) board->setActive(false);
    if (level < 0 || level >= mixedLevel()) return;
    const Level& l = kLevels[static_cast<size_t>(level)];
    if (static_cast<size_t>(l.board) < gameList.size() && gameList[static_cast<size_t>(l.board)])
        gameList[static_cast<size_t>(l.board)]->setActive(true);
    engine().bus().publish(this, kGames[static_cast<size_t>(l.board)].start, l.difficulty);
}

}  // namespace tl
