#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

class Engine;

// A language the game is written and spoken in: its texts (po/<code>.po, compiled by the build to
// "<folder>/words.mo" under assets) and its clips ("<folder>/audio/..."), and the one row below.
struct Language {
    const char* code;    // --lang, the stored choice, the chooser's object names (Language_ca)
    const char* name;    // in its own words, as the chooser lists it
    const char* po;      // its catalogue's source; nullptr for English, the language of the keys
    const char* folder;  // under assets; "" for English, which is the shared assets themselves
    std::array<const char*, 2> locales;  // system language names that pick it ("ca", "ca_ES...")
};

// A fourth language is its PO file, its clips folder, and a row here.
inline constexpr std::array<Language, 3> kLanguages{{
    {"en", "English", nullptr, "", {"en", nullptr}},
    {"ca", "Català", "po/ca.po", "lang/ca", {"ca", nullptr}},
    {"it", "Italiano", "po/it.po", "lang/it", {"it", nullptr}},
}};

class Languages {
  public:
    // The family's choice in the app's preferences (the first store: it is the family's, not a child's).
    static constexpr const char* kSaveKey = "language";

    static const Language* byCode(std::string_view code);
    static const Language& english() { return kLanguages[0]; }
    // The first of the system's languages ("ca_ES.UTF-8", "it-IT", "C") the game has, else English.
    static const Language& forSystem(const std::vector<std::string>& system);
    // The language to start in: `asked` (--lang) when it is one, else the stored choice, else the
    // system's.
    static const Language& atStart(Engine& engine, const std::optional<std::string>& asked);

    // Makes `language` the one the texts and clips come from.
    static void use(Engine& engine, const Language& language);
    // use(), kept as the family's choice.
    static void choose(Engine& engine, const Language& language);
    static const Language& current();
};

}  // namespace tl
