/*
 * Picks the game's language and switches texts and clips over to it. atStart only decides, from
 * the request, the stored choice and the system's list in that order; use applies a language, and
 * choose also stores it. The selection is one shared pointer, which starts at the first row of
 * kLanguages.
 */
#include "app/words/Languages.h"

#include <algorithm>
#include <cctype>

#include "app/words/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/platform/AssetPacks.h"
#include "engine/platform/SystemLanguages.h"
#include "engine/store/PrefStore.h"

namespace tl {

namespace {

const Language* currentLanguage = &kLanguages[0];

// "ca_ES.UTF-8@valencia", "it-IT", "EN" -> "ca", "it", "en".
std::string primaryTag(std::string_view name) {
    std::string tag(name.substr(0, name.find_first_of("_-.@")));
    // std::tolower needs an unsigned char value, as a negative char would be undefined behaviour.
    std::transform(tag.begin(), tag.end(), tag.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tag;
}

}  // namespace

const Language* Languages::byCode(std::string_view code) {
    for (const Language& l : kLanguages)
        if (code == l.code) return &l;
    return nullptr;
}

// The outer loop follows the system's order of preference, not the table's: {"de_DE", "it-IT",
// "en"} gives Italian, since "de" matches no row and "it" comes before "en".
const Language& Languages::forSystem(const std::vector<std::string>& system) {
    for (const std::string& name : system) {
        const std::string tag = primaryTag(name);
        for (const Language& l : kLanguages)
            for (const char* locale : l.locales)
                if (locale && tag == locale) return l;
    }
    return english();
}

const Language& Languages::atStart(Engine& engine, const std::optional<std::string>& asked) {
    if (asked) {
        if (const Language* l = byCode(*asked)) return *l;
        engine.warn("Language: no language " + *asked + "; using the chosen or the system's");
    }
    // A stored code that matches no row falls through to the system's languages.
    if (const PrefStore* prefs = engine.service<PrefStore>(); prefs && prefs->hasKey(kSaveKey))
        if (const Language* l = byCode(prefs->getString(kSaveKey, ""))) return *l;
    return forSystem(systemLanguages());
}

void Languages::use(Engine& engine, const Language& language) {
    // Keeps the address, not a copy, so the language must live as long as it is current; the rows
    // of kLanguages do.
    currentLanguage = &language;
    engine.assets().setOverlay(language.folder);
    // The browser fetches only this language's clips; they are indexed as they arrive.
    requestAssetPack(engine, std::string("lang-") + language.code);
    if (!language.po) {
        Catalogue::setCurrent(std::nullopt);
        return;
    }
    const auto file = engine.assets().find(std::string(language.folder) + "/words", {".mo"});
    std::optional<Catalogue> words = file ? Catalogue::read(*file) : std::nullopt;
    // The game still plays: its texts stay English, its clips the language's own.
    if (!words) engine.warn(std::string("Language: no readable texts for ") + language.code);
    // Set even when reading failed: the empty value clears the previous language's texts, which
    // would otherwise stay on screen beside the new clips.
    Catalogue::setCurrent(std::move(words));
    engine.log(std::string("Language: ") + language.code);
}

void Languages::choose(Engine& engine, const Language& language) {
    use(engine, language);
    if (PrefStore* prefs = engine.service<PrefStore>()) prefs->setString(kSaveKey, language.code);
}

const Language& Languages::current() {
    return *currentLanguage;
}

}  // namespace tl
