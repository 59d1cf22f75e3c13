#pragma once

#include "engine/core/Component.h"

namespace tl {

// The first screen of a family with several children: a tap on a child's picture makes that child
// the one playing and opens the level screen with their book and progress.
class WhoIsPlaying : public ComponentOf<WhoIsPlaying> {
  public:
    void choose(int index);
};

}  // namespace tl
