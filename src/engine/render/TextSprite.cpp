// Text rendered white into a sprite, so that its colour is a tint when drawn.

#include "engine/render/TextSprite.h"

#include "engine/render/FontCache.h"

namespace tl {

// Keeps the last rendered text as a sprite and renders again only when the text, pixel size or
// wrap width changes. These are stored before rendering, so an empty text, missing font or failed
// render is remembered too and not retried for the same input. The returned reference is to the
// member, which a later call may replace.
const SpriteRef& TextSprite::update(FontCache& fonts, const std::string& text, int pixelSize,
                                    int wrapPixels) {
    if (valid_ && text == text_ && pixelSize == size_ && wrapPixels == wrap_) return sprite_;
    valid_ = true;
    text_ = text;
    size_ = pixelSize;
    wrap_ = wrapPixels;
    sprite_.reset();
    if (text.empty()) return sprite_;
    TTF_Font* font = fonts.font(pixelSize);
    if (!font) return sprite_;
    const SDL_Color white{255, 255, 255, 255};
    ++renders_;
    SurfacePtr surface =
        adoptSurface(wrapPixels > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                                     static_cast<Uint32>(wrapPixels))
                                    : TTF_RenderUTF8_Blended(font, text.c_str(), white));
    if (!surface) return sprite_;
    sprite_ = std::make_shared<const Sprite>(Sprite{text, surface, surface->w, surface->h});
    return sprite_;
}

}  // namespace tl
