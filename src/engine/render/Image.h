// A picture on the interface layer, drawn and hit like a SpriteRenderer.

#pragma once

#include "engine/render/SpriteRenderer.h"

namespace tl {

// A picture on the interface layer: drawn and hit exactly like a SpriteRenderer.
class Image : public ComponentOf<Image, SpriteRenderer> {
  public:
    using ComponentOf<Image, SpriteRenderer>::ComponentOf;
};

}  // namespace tl
