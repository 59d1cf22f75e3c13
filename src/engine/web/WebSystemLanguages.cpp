// The browser's languages (engine/platform/SystemLanguages.h): SDL reads navigator.languages.
#include <SDL.h>

#include "engine/platform/SystemLanguages.h"

namespace tl {

// Turns SDL's preferred locales, in their order, into tags such as "en-US", or "en" when no
// country is given. The result is empty when SDL returns no list.
std::vector<std::string> systemLanguages() {
    std::vector<std::string> out;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (const SDL_Locale* l = locales; l->language; ++l)
            out.push_back(l->country ? std::string(l->language) + "-" + l->country
                                     : std::string(l->language));
        SDL_free(locales);
    }
    return out;
}

}  // namespace tl
