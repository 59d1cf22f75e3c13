/*
 * Checks an address, records it and passes it to SDL. openLink() finds the engine's opener
 * service, whose open() runs acceptable() first, so a refused address is neither traced nor
 * opened.
 */
#include "engine/platform/LinkOpener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"

namespace tl {

namespace {

constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "market://"};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower needs a value in unsigned char's range; a plain char may be negative.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

bool LinkOpener::acceptable(std::string_view url) {
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value keeps bytes from 0x80 up, as in UTF-8 text, from counting as control
        // characters.
        return u < 0x20 || u == 0x7f;
    });
    if (control) return false;
    return std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](std::string_view scheme) {
        // Must be longer than the scheme: a bare "mailto:" is refused.
        return url.size() > scheme.size() && startsWithNoCase(url, scheme);
    });
}

bool LinkOpener::open(const std::string& url) {
    if (!acceptable(url)) {
        engine_.log("link refused: " + url);
        return false;
    }
    // Emitted before the mode check, so both modes leave the same trace.
    engine_.trace().emit("url", {{"url", url}});
    if (mode_ == Mode::RecordOnly) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine_.warn(std::string("link could not be opened: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool openLink(Engine& engine, const std::string& url) {
    if (auto* opener = engine.service<LinkOpener>()) return opener->open(url);
    engine.log("no link opener for " + url);
    return false;
}

}  // namespace tl
