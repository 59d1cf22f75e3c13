// The literacy font, opened once per pixel size.

#include "engine/render/FontCache.h"

#include "engine/core/Engine.h"

namespace tl {

namespace {
struct TextFont {
    std::string asset;
};
}  // namespace

void setTextFont(Engine& engine, std::string asset) {
    if (auto* font = engine.service<TextFont>())
        font->asset = std::move(asset);
    else
        engine.addService(std::make_shared<TextFont>(TextFont{std::move(asset)}));
}

FontCache::FontCache(Engine& engine) : engine_(engine) {
    // TTF_Init counts its callers, so every cache can pair it with its own TTF_Quit.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) engine_.warn(std::string("SDL_ttf init failed: ") + TTF_GetError());
}

FontCache::~FontCache() {
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

TTF_Font* FontCache::font(int pixelSize) {
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second.get();
    // The cache may be made before the app names its font; it is looked up when first needed.
    const TextFont* named = engine_.service<TextFont>();
    if (named && named->asset != asset_) {
        fonts_.clear();
        reported_ = false;
        asset_ = named->asset;
        path_ = engine_.assets().find(asset_, {".ttf"});
    }
    if (!ttfReady_ || !path_) {
        if (!reported_)
            engine_.warn(asset_.empty() ? "No font is named for text" : "Font \"" + asset_ + "\" is missing");
        reported_ = true;
        return nullptr;
    }
    // A size that fails stays failed, so a broken font is not reopened every frame.
    TTF_Font* f = pixelSize > 0 ? TTF_OpenFont(path_->string().c_str(), pixelSize) : nullptr;
    if (f) {
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    } else if (!reported_) {
        engine_.warn("Cannot open font at size " + std::to_string(pixelSize) + ": " + TTF_GetError());
        reported_ = true;
    }
    fonts_.emplace(pixelSize, std::unique_ptr<TTF_Font, void (*)(TTF_Font*)>(f, TTF_CloseFont));
    return f;
}

}  // namespace tl
