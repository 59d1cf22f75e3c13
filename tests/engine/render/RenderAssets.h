#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/SpriteCache.h"
#include "support/TestSupport.h"

namespace tl::test {

// Pictures made here (none of the game's art) and the build's literacy font, written into the
// engine's scratch assets folder and indexed; the font is named as the one text is drawn in:
//   sprites/red.svg     216×108 red rectangle (2 × 1 world units)
//   sprites/blue.png    54×54 blue square
//   sprites/both.svg/.png  green SVG beside a blue PNG of the same name
//   sprites/broken.svg  not a picture
//   sprites/set/{a,b}.svg, sprites/set/c.png
//   audio/beep.wav      not a picture either
void writeRenderAssets(TestEngine& te);

// The render tests' engine: a test engine on those assets.
struct RenderTest {
    TestEngine te{{.scratchAssets = true}};
    RenderTest() { writeRenderAssets(te); }
    SpriteCache& sprites() { return SpriteCache::install(*te); }
};

// A PNG read back as RGBA.
class Picture {
  public:
    explicit Picture(const std::string& path);
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    SDL_Color at(int x, int y) const;
    SDL_Color atWorld(const Vec3& p) const;

  private:
    SurfacePtr surface_;
};

bool nearColor(SDL_Color a, SDL_Color b, int tolerance = 8);
std::string describeColor(SDL_Color c);

}  // namespace tl::test
