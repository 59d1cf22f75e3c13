/*
 * Reads a .mo file into a hash table and answers text lookups from it. read loads the bytes and
 * parse checks and indexes them; setCurrent then puts the result in one shared slot, which tr, trc
 * and trf consult on each call. Where there is no catalogue or no entry, the English text itself
 * is the answer.
 */
#include "app/words/Catalogue.h"

#include <cstdint>
#include <cstring>

#include "app/contracts/Words.h"
#include "engine/base/Files.h"

namespace tl {

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr char kContextEnd = '\x04';  // gettext's separator between a context and its text

std::optional<Catalogue>& currentSlot() {
    static std::optional<Catalogue> slot;
    return slot;
}

// Builds the same form the file stores: "menu" and "Play" give "menu\x04Play", while an empty
// context gives plain "Play". That lets parse keep the file's keys as they come.
std::string key(std::string_view context, std::string_view english) {
    if (context.empty()) return std::string(english);
    std::string k(context);
    k += kContextEnd;
    k += english;
    return k;
}

// Returns a copy, so the text stays valid after setCurrent replaces the table it came from.
std::string translate(std::string_view context, std::string_view english) {
    const Catalogue* c = Catalogue::current();
    const std::string* text = c ? c->find(context, english) : nullptr;
    return text ? *text : std::string(english);
}

}  // namespace

std::optional<Catalogue> Catalogue::parse(std::string_view bytes) {
    // Reads four bytes at any alignment. The position is compared with the size before
    // subtracting, because the unsigned difference would wrap for a position past the end.
    const auto word = [&](size_t at, bool swap, uint32_t& out) {
        if (at > bytes.size() || bytes.size() - at < 4) return false;
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        out = swap ? __builtin_bswap32(v) : v;
        return true;
    };
    uint32_t magic = 0;
    if (!word(0, false, magic)) return std::nullopt;
    // The file may have been written in the other byte order. A magic number that matches only
    // when reversed means every later word must be reversed too.
    const bool swap = magic != kMagic;
    if (swap && __builtin_bswap32(magic) != kMagic) return std::nullopt;
    uint32_t count = 0, originals = 0, translations = 0;
    if (!word(8, swap, count) || !word(12, swap, originals) || !word(16, swap, translations))
        return std::nullopt;
    // Each table entry is eight bytes, a length and then an offset from the start of the file.
    // Entry 2 of a table at 28 is therefore read at 44 and 48. The view points into `bytes`, so it
    // must be copied before parse returns.
    const auto text = [&](uint32_t table, uint32_t i, std::string_view& out) {
        uint32_t length = 0, offset = 0;
        const size_t entry = size_t{table} + size_t{i} * 8;
        if (!word(entry, swap, length) || !word(entry + 4, swap, offset)) return false;
        if (offset > bytes.size() || bytes.size() - offset < length) return false;
        out = bytes.substr(offset, length);
        return true;
    };
    Catalogue c;
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view english, own;
        if (!text(originals, i, english) || !text(translations, i, own)) return std::nullopt;
        // One entry out of bounds rejects the whole catalogue, but an empty one is only skipped.
        // For a repeated key, emplace keeps the first text.
        if (english.empty() || own.empty()) continue;  // the header, or a text not translated yet
        // A plural entry holds its forms after a zero byte; the game uses the first.
        c.texts_.emplace(english.substr(0, english.find('\0')), own.substr(0, own.find('\0')));
    }
    return c;
}

std::optional<Catalogue> Catalogue::read(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

const std::string* Catalogue::find(std::string_view context, std::string_view english) const {
    const auto it = texts_.find(key(context, english));
    return it == texts_.end() ? nullptr : &it->second;
}

const Catalogue* Catalogue::current() {
    const std::optional<Catalogue>& slot = currentSlot();
    return slot ? &*slot : nullptr;
}

// Pointers obtained earlier from current() or find() must not be used after this.
void Catalogue::setCurrent(std::optional<Catalogue> catalogue) {
    currentSlot() = std::move(catalogue);
}

std::string tr(std::string_view english) {
    return translate({}, english);
}

std::string trc(std::string_view context, std::string_view english) {
    return translate(context, english);
}

std::string trf(std::string_view english,
                std::initializer_list<std::pair<std::string_view, std::string_view>> args) {
    const std::string templ = tr(english);
    std::string out;
    out.reserve(templ.size());
    // One pass, so a value that itself holds "{key}" is never replaced again.
    for (size_t i = 0; i < templ.size();) {
        bool replaced = false;
        if (templ[i] == '{')
            for (const auto& [name, value] : args) {
                // For "{n}" at i = 4 with the name "n", end is 6, where '}' must stand, and
                // scanning resumes at 7. A placeholder that matches no name is copied out
                // unchanged, character by character.
                const size_t end = i + 1 + name.size();
                if (end < templ.size() && templ[end] == '}' && templ.compare(i + 1, name.size(), name) == 0) {
                    out += value;
                    i = end + 1;
                    replaced = true;
                    break;
                }
            }
        if (!replaced) out += templ[i++];
    }
    return out;
}

}  // namespace tl
