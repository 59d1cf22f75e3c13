#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tl {

// One language's texts, read from the compiled catalogue (a gettext .mo file the build makes from
// po/<code>.po) into a table: English text (with its context) to the language's text.
class Catalogue {
  public:
    // The catalogue in a .mo file's bytes; nullopt for bytes that are not one.
    static std::optional<Catalogue> parse(std::string_view bytes);
    static std::optional<Catalogue> read(const std::filesystem::path& file);

    // The text for an English text, nullptr where the catalogue has none (or an empty one).
    const std::string* find(std::string_view context, std::string_view english) const;
    size_t size() const { return texts_.size(); }

    // The catalogue tr() reads: none (English) until a language is chosen. Main thread only.
    static const Catalogue* current();
    static void setCurrent(std::optional<Catalogue> catalogue);

  private:
    std::unordered_map<std::string, std::string> texts_;  // "context\x04english" or "english"
};

}  // namespace tl
