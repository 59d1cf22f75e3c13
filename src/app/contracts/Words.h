#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tl {

// Every text a person sees goes through these. The English text is the key, byte for byte; the
// current language's catalogue (app/words/Catalogue) gives its own text, English where it has none.
std::string tr(std::string_view english);
// The same, then each "{key}" of the template replaced by its value, so a sentence is translated
// whole and its word order is the language's own: trf("Which color is {name}?", {{"name", word}}).
std::string trf(std::string_view english,
                std::initializer_list<std::pair<std::string_view, std::string_view>> args);
// A text whose English is ambiguous on its own ("T" for Tuesday and for Thursday), or an item's
// word, told apart by a context: trc("colors", "orange").
std::string trc(std::string_view context, std::string_view english);
// Marks an English text kept in a table for tr() later, so the template's extractor finds it.
constexpr const char* N_(const char* english) {
    return english;
}

}  // namespace tl
