#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/SpriteCache.h"
#include "support/TestSupport.h"

namespace tl::test {

// A throwaway assets folder with pictures made here (none of the game's art) and the build's
// literacy font, opened as the engine's catalog:
//   sprites/red.svg     216×108 red rectangle (2 × 1 world units)
//   sprites/blue.png    54×54 blue square
//   sprites/both.svg/.png  green SVG beside a blue PNG of the same name
//   sprites/broken.svg  not a picture
//   sprites/set/{a,b}.svg, sprites/set/c.png
//   audio/beep.wav      not a picture either
class RenderAssets {
  public:
    RenderAssets();
    ~RenderAssets();
    RenderAssets(const RenderAssets&) = delete;
    RenderAssets& operator=(const RenderAssets&) = delete;
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

// An engine on the fixture assets, with a scene helper.
struct RenderTest {
    RenderAssets assets;
    TestEngine te;

    RenderTest() { te->assets().open(assets.root()); }
    SpriteCache& sprites() { return SpriteCache::install(*te); }
    void build(const std::function<void(Scene&)>& builder) {
        (*te).scenes().add("S", builder);
        te->scenes().loadNow("S");
    }
    void press(const Vec3& at) { te->input().push({InputEvent::Kind::PointerDown, at, {}}); }
    void move(const Vec3& at) { te->input().push({InputEvent::Kind::PointerMove, at, {}}); }
    void release(const Vec3& at) { te->input().push({InputEvent::Kind::PointerUp, at, {}}); }
    void tap(const Vec3& at) {
        press(at);
        release(at);
        te.frames(1);
    }
    void type(const std::string& text) { te->input().push({InputEvent::Kind::Text, {}, text}); }
    void key(InputEvent::Kind kind) { te->input().push({kind, {}, {}}); }
    int logLines(const std::string& containing) const;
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
