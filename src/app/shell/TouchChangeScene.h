#pragma once

#include "engine/core/Component.h"

namespace tl {

// The level-picking screen's own button operations; opening the screen brings the music back
// to full volume after the game scene lowered it.
class TouchChangeScene : public ComponentOf<TouchChangeScene> {
  public:
    void onCreate() override;
    // No button reaches this: the level screen's buttons use UIButtonScenes::gameSelect.
    void gameSelect(int buttonNumber);
};

}  // namespace tl
