#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// The game is laid out for a landscape screen. While the screen is taller than wide (a phone or
// a tablet held upright), `picture` covers the game: a tablet turning on its side, no words.
// It takes every tap, so nothing under it is pressed by accident, and goes once the screen is
// turned. The picture is made the first time it is needed: most screens never stand upright, and
// a full-screen picture would otherwise be made for every scene.
class RotateHint : public ComponentOf<RotateHint> {
  public:
    std::function<SceneObject&()> makePicture;
    SceneObject* picture = nullptr;

    void onStart() override;
    void onFrame() override;

  private:
    void follow();
};

}  // namespace tl
