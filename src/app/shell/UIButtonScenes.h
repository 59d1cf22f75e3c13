#pragma once

#include <string>

#include "engine/core/Component.h"

namespace tl {

// Button operations that move between scenes; each plays the button sound first.
class UIButtonScenes : public ComponentOf<UIButtonScenes> {
  public:
    void changeScene(const std::string& SceneName);
    void gameSelect(int buttonNumber);
};

}  // namespace tl
