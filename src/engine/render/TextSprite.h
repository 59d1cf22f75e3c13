// Text rendered white into a sprite, so that its colour is a tint when drawn.

#pragma once

#include <string>

#include "engine/render/Sprite.h"

namespace tl {

class FontCache;

// A line (or wrapped block) of text rendered white into a sprite, so that colour is a tint at
// draw time. Rendered again only when the text, the size or the wrap width changes.
class TextSprite {
  public:
    // The sprite for this text; nullptr for empty text or when the font is missing.
    const SpriteRef& update(FontCache& fonts, const std::string& text, int pixelSize, int wrapPixels = 0);
    const SpriteRef& sprite() const { return sprite_; }
    // How many times text was rasterised.
    int renders() const { return renders_; }

  private:
    SpriteRef sprite_;
    std::string text_;
    int size_ = 0;
    int wrap_ = 0;
    bool valid_ = false;
    int renders_ = 0;
};

}  // namespace tl
