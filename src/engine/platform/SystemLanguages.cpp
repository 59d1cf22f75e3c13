#include "engine/platform/SystemLanguages.h"

#include <SDL.h>

#include <cstdlib>

namespace tl {

std::vector<std::string> systemLanguages() {
    std::vector<std::string> out;
#ifdef __EMSCRIPTEN__
    // SDL reads navigator.languages there.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (const SDL_Locale* l = locales; l->language; ++l)
            out.push_back(l->country ? std::string(l->language) + "-" + l->country
                                     : std::string(l->language));
        SDL_free(locales);
    }
#else
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value =
            std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start, before threads write
        if (value && *value) {
            out.emplace_back(value);
            break;
        }
    }
#endif
    return out;
}

}  // namespace tl
