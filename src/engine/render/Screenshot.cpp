// Screenshots: the renderer's output read back and written as a PNG, replacing only a regular file.

#include "engine/render/Screenshot.h"

#include <SDL2/SDL_image.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Files.h"
#include "engine/render/Sprite.h"

namespace tl {

namespace {

// Encodes the PNG in memory, then writes it whole under a fresh name renamed over the target: a
// reader never sees half a file, and nothing already there is followed or truncated.
bool writePngAtomically(SDL_Surface* shot, const std::string& path, std::string& why) {
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<std::string*>(self->hidden.unknown.data1)->size();
    };
    // Only appends: a writer asking where it is hears the end.
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto end = static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        return offset == 0 && whence != RW_SEEK_SET ? end : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    if (IMG_SavePNG_RW(shot, rw, 1) != 0) {
        why = IMG_GetError();
        return false;
    }
    if (writeFileAtomically(path, png, nullptr, Durability::Cache)) return true;
    why = std::strerror(errno);
    return false;
}

}  // namespace

bool screenshotMayReplace(const std::string& path, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return true;
        why = ec.message();
        return false;
    }
    if (status.type() == std::filesystem::file_type::regular) return true;
    why = status.type() == std::filesystem::file_type::symlink ? "it is a symbolic link"
                                                               : "it is not a regular file";
    return false;
}

bool writeScreenshot(SDL_Renderer* renderer, const SDL_Rect& area, const std::string& pngPath,
                     std::string& why) {
    SurfacePtr shot =
        adoptSurface(SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shot ||
        SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        why = SDL_GetError();
        return false;
    }
    // GPU back buffers may carry any alpha; a screenshot is opaque.
    auto* px = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
    return writePngAtomically(shot.get(), pngPath, why);
}

}  // namespace tl
