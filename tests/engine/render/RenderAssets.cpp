/*
 * Makes plain-coloured pictures for the engine to draw, and reads rendered PNGs back so tests can
 * check single pixels. Asset files are written first and indexed afterwards. On the way back, a
 * loaded picture is held in one fixed pixel layout, from which colours are picked by screen or
 * world position and compared within a tolerance.
 */
#include "engine/render/RenderAssets.h"

#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <fstream>

#include "engine/render/FontCache.h"
#include "support/BuildPaths.h"

namespace tl::test {

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
    // An output stream does not create missing folders, so they are made first.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string rectSvg(int w, int h, const char* fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
           "\">\n  <rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"" + fill + "\" stroke-width=\"1\"/>\n</svg>\n";
}

void writePng(const fs::path& file, int w, int h, SDL_Color c) {
    fs::create_directories(file.parent_path());
    SurfacePtr s = adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    IMG_SavePNG(s.get(), file.string().c_str());
}

}  // namespace

void writeRenderAssets(TestEngine& te) {
    const fs::path root = te.assetsDir();
    write(root / "sprites/red.svg", rectSvg(216, 108, "#ff0000"));
    writePng(root / "sprites/blue.png", 54, 54, {0, 0, 255, 255});
    // Same name, different colours: the pixel drawn tells which of the two files was picked.
    write(root / "sprites/both.svg", rectSvg(40, 40, "#00ff00"));
    writePng(root / "sprites/both.png", 40, 40, {0, 0, 255, 255});
    write(root / "sprites/broken.svg", "this is not a picture");
    write(root / "sprites/set/a.svg", rectSvg(20, 20, "#ffff00"));
    write(root / "sprites/set/b.svg", rectSvg(30, 10, "#00ffff"));
    writePng(root / "sprites/set/c.png", 8, 8, {255, 0, 255, 255});
    write(root / "audio/beep.wav", "RIFF");
    fs::create_directories(root / "fonts");
    fs::copy_file(builtAssets() / "fonts/Andika-Regular.ttf", root / "fonts/Andika-Regular.ttf");
    setTextFont(*te, "fonts/Andika-Regular");
    // Last, so that the index sees every file written above.
    te.reindexAssets();
}

Picture::Picture(const std::string& path) {
    SurfacePtr loaded = adoptSurface(IMG_Load(path.c_str()));
    // RGBA32 is red, green, blue, alpha in byte order on any platform, which at() relies on. A
    // failed load leaves the surface null and ok() false.
    if (loaded) surface_ = adoptSurface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

SDL_Color Picture::at(int x, int y) const {
    // Rows are pitch bytes apart, which may exceed width × 4. Requires ok() and a point inside the
    // picture.
    const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

SDL_Color Picture::atWorld(const Vec3& world) const {
    const SDL_FPoint s = worldToScreen(world);
    return at(static_cast<int>(s.x), static_cast<int>(s.y));
}

bool nearColor(SDL_Color a, SDL_Color b, int tolerance) {
    // Channels are subtracted as ints, so nothing wraps. With tolerance 8, 247 matches 255 but 246
    // does not.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describeColor(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace tl::test
