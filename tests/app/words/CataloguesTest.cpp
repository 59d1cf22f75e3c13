/*
 * Checks the translations from end to end: the PO files against the template, the compiled
 * catalogue against its PO file, and the sentences built from it. A small PO reader supplies the
 * entries, keyed by context and English text, that the tests compare with the games' own tables.
 * The rest covers the font's glyphs, the choice of language from the system's names, and the sound
 * clips each language must have on disk.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/contracts/Games.h"
#include "app/contracts/Words.h"
#include "app/games/SizeGame.h"
#include "app/words/Catalogue.h"
#include "app/words/Languages.h"
#include "support/BuildPaths.h"

// The catalogues as translators keep them (po/), as the build compiles them, and as the game
// reads them; and every spoken item's clip in every language.
namespace tl {
namespace {

namespace fs = std::filesystem;

using Key = std::pair<std::string, std::string>;  // context, English
using Entries = std::map<Key, std::string>;

// A PO file's entries (without the header): enough of the format for the files we write.
Entries readPo(const fs::path& file) {
    std::ifstream in(file);
    // A file that cannot be opened fails the test but still gives an empty map; an ASSERT cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(in) << file;
    Entries out;
    std::string context, id, str, line, *field = nullptr;
    // Takes the text between the first quote of the line and the next unescaped one, so a whole
    // line with its keyword can be passed in. For example, msgid "a\"b" gives a"b.
    const auto unquote = [](const std::string& s) {
        std::string v;
        for (size_t i = s.find('"') + 1; i + 1 < s.size() || (i < s.size() && s[i] != '"'); ++i) {
            if (s[i] == '"') break;
            if (s[i] == '\\' && i + 1 < s.size()) {
                const char c = s[++i];
                // Only n and t have a special meaning; any other escaped character stands for
                // itself, which covers the quote and the backslash.
                v += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                v += s[i];
            }
        }
        return v;
    };
    // Stores the pending entry and resets the state. An entry with an empty id is dropped, which
    // is how the header disappears. Clearing the field also stops a stray quoted line from being
    // added to a finished entry.
    const auto flush = [&] {
        if (!id.empty()) out[{context, id}] = str;
        context.clear();
        id.clear();
        str.clear();
        field = nullptr;
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgctxt ", 0) == 0) {
            // A context line opens a new entry, so the previous one must be stored before its
            // context is overwritten.
            flush();
            context = unquote(line);
            field = &context;
        } else if (line.rfind("msgid ", 0) == 0) {
            // After a msgctxt line both id and str are empty, so nothing is flushed and the
            // context just read survives. Without a context line, the previous entry is still
            // pending here and has to be stored first.
            if (!id.empty() || !str.empty()) flush();
            id = unquote(line);
            field = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            str = unquote(line);
            field = &str;
        } else if (!line.empty() && line[0] == '"' && field) {
            *field += unquote(line);
        }
    }
    // No keyword follows the last entry, so it is stored here.
    flush();
    return out;
}

// Collects the placeholders with their braces: "{a} and {b}, {a}" gives {a} and {b}. Being a set,
// it ignores order and repeats, so a translation may move or repeat a placeholder. An opening
// brace with no closing one after it adds nothing.
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> out;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
        if (const size_t close = text.find('}', open); close != std::string::npos)
            out.insert(text.substr(open, close - open + 1));
    return out;
}

const fs::path kPo = fs::path(TAPALONG_SOURCE_DIR) / "po";

TEST(Catalogues, EveryLanguageHasEveryTextOfTheTemplateWithTheSamePlaceholders) {
    const Entries templ = readPo(kPo / "tapalong.pot");
    // Guards against a template that was read as empty or nearly so, which would let the loops
    // below pass without checking much.
    ASSERT_GT(templ.size(), 100u);
    for (const Language& l : kLanguages) {
        // A language without a PO file has nothing to compare.
        if (!l.po) continue;
        SCOPED_TRACE(l.code);
        const Entries words = readPo(fs::path(TAPALONG_SOURCE_DIR) / l.po);
        for (const auto& [key, unused] : templ) {
            const auto it = words.find(key);
            ASSERT_NE(it, words.end()) << "missing: [" << key.first << "] " << key.second;
            EXPECT_FALSE(it->second.empty()) << "not translated: [" << key.first << "] " << key.second;
            EXPECT_EQ(placeholders(it->second), placeholders(key.second)) << key.second;
        }
        // The other direction: an entry that the template no longer has is reported too.
        for (const auto& [key, unused] : words)
            EXPECT_TRUE(templ.count(key)) << "not in the code any more: [" << key.first << "] " << key.second;
    }
}

TEST(Catalogues, TheTemplateHoldsEveryCaptionAndItemWordOfTheGamesTables) {
    const Entries templ = readPo(kPo / "tapalong.pot");
    for (const GameInfo& g : kGames) {
        // Captions are looked up with an empty context, while an item's word has its set's folder
        // as context. The same English word in two folders therefore needs two entries.
        EXPECT_TRUE(templ.count({"", g.caption})) << g.caption;
        for (const PictureSet& set : g.sets)
            for (const char* name : set.names) EXPECT_TRUE(templ.count({set.folder, name})) << name;
    }
    for (const auto& w : SizeGame::kWords) EXPECT_TRUE(templ.count({"sizes", w.word})) << w.word;
}

TEST(Catalogues, TheFontDrawsEveryLetterOfEveryLanguage) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont((test::builtAssets() / "fonts/Andika-Regular.ttf").c_str(), 40);
    ASSERT_NE(font, nullptr);
    std::string all = "l\u00b7l";  // Catalan's middle dot, in words the game may come to use
    for (const Language& l : kLanguages) {
        all += l.name;
        if (l.po)
            for (const auto& [key, text] : readPo(fs::path(TAPALONG_SOURCE_DIR) / l.po)) all += text;
    }
    for (size_t i = 0; i < all.size();) {
        // UTF-8 to a code point.
        const auto c = static_cast<unsigned char>(all[i]);
        // The lead byte gives the length n, and the mask keeps its payload bits; each following
        // byte adds six more. The middle dot, bytes C2 B7, has n = 2 and mask 0x1f, so 2 shifted
        // by six plus 0x37 gives U+00B7. The text has to be well-formed UTF-8.
        const int n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(all[i + k]) & 0x3f);
        i += static_cast<size_t>(n);
        // Control characters such as the line breaks in a translation need no glyph.
        if (cp >= 0x20) {
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp;
        }
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

// What the build compiled is what the game reads.
TEST(Catalogues, TheCompiledCatalogueGivesTheLanguagesWordsAndNothingForBrokenBytes) {
    const auto ca = Catalogue::read(test::builtAssets() / "lang/ca/words.mo");
    ASSERT_TRUE(ca);
    const Entries po = readPo(kPo / "ca.po");
    // readPo leaves out the header, so the compiled catalogue's size must not count it either.
    EXPECT_EQ(ca->size(), po.size());
    ASSERT_NE(ca->find("colors", "orange"), nullptr);
    EXPECT_EQ(*ca->find("colors", "orange"), "taronja");
    ASSERT_NE(ca->find("shapes", "star"), nullptr);
    EXPECT_EQ(*ca->find("shapes", "star"), "una estrella");
    // One English "T" has two translations, told apart by the context alone.
    EXPECT_EQ(*ca->find("Thursday", "T"), "Dj");
    EXPECT_EQ(*ca->find("Tuesday", "T"), "Dt");
    EXPECT_EQ(ca->find("", "orange"), nullptr);  // the context is part of the key

    std::ifstream in(test::builtAssets() / "lang/ca/words.mo", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts leave an empty file, less than the four-byte magic number, part of the 28-byte
    // header, and half of the whole.
    for (const size_t cut : {size_t{0}, size_t{3}, size_t{20}, bytes.size() / 2})
        EXPECT_FALSE(Catalogue::parse(std::string_view(bytes).substr(0, cut))) << cut;
    // Long enough to hold a header, but without the magic number.
    EXPECT_FALSE(Catalogue::parse(std::string(64, 'x')));
}

TEST(Words, TrfFillsNamedPlaceholdersOfTheCurrentLanguagesSentence) {
    Catalogue::setCurrent(Catalogue::read(test::builtAssets() / "lang/it/words.mo"));
    EXPECT_EQ(trf("Which shape is a {name}?", {{"name", trc("shapes", "star")}}),
              "Quale forma è una stella?");
    EXPECT_EQ(tr("Not a text of the game"), "Not a text of the game");  // English where it has none
    // The current catalogue is shared state, so it is cleared here for the English checks below
    // and for the tests that run later.
    Catalogue::setCurrent(std::nullopt);
    EXPECT_EQ(trf("Which shape is a {name}?", {{"name", "star"}}), "Which shape is a star?");
    // Each placeholder once, in one pass: a value is never read as a template.
    EXPECT_EQ(trf("{a} and {b}, {a}", {{"a", "{b}"}, {"b", "x"}}), "{b} and x, {b}");
    // A name with no value and a brace that is never closed both stay in the text as written.
    EXPECT_EQ(trf("{unknown} {name", {{"name", "x"}}), "{unknown} {name");
}

TEST(Languages, TheSystemsLanguageNameChoosesTheGamesLanguageElseEnglish) {
    // The language part is compared whole and without regard to case, so "cat" and "italian" match
    // nothing. The list is tried in order: "fr-FR" is passed over and "it-CH" gives Italian. An
    // empty list, or one with no match, gives English.
    const struct {
        std::vector<std::string> system;
        const char* code;
    } cases[] = {
        {{"ca_ES.UTF-8"}, "ca"},
        {{"ca_ES.UTF-8@valencia"}, "ca"},
        {{"it-IT"}, "it"},
        {{"IT"}, "it"},
        {{"fr-FR", "it-CH"}, "it"},
        {{"en_GB.UTF-8"}, "en"},
        {{"C"}, "en"},
        {{"POSIX"}, "en"},
        {{"fr_FR", "de"}, "en"},
        {{}, "en"},
        {{"cat"}, "en"},
        {{"italian"}, "en"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Languages::forSystem(c.system).code, c.code) << c.system.size();
}

// The clips a game's question and praise need, by path under a language's audio folder.
std::set<std::string> spokenClips() {
    std::set<std::string> out;
    for (const GameInfo& g : kGames)
        for (const char* part : g.spoken) {
            if (!part) continue;
            const std::string p = part;
            // A part that ends in a slash is a folder holding one clip per item; any other part is
            // already the path of a single clip.
            if (!p.ends_with('/')) {
                out.insert(p);
                continue;
            }
            // This shape of board takes its items from the size words, not from the picture sets.
            if (g.shape == BoardShape::SmallAndBig) {
                for (const auto& w : SizeGame::kWords) out.insert(p + w.word);
                continue;
            }
            for (const PictureSet& set : g.sets)
                for (const char* name : set.names) {
                    std::string item = name;
                    // Clip files have lower-case names. The cast to unsigned char is needed
                    // because tolower is undefined for negative values.
                    for (char& ch : item)
                        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    out.insert(p + item);
                }
        }
    for (int k = 1; k <= 7; ++k) {
        out.insert("audio/positive/positive-" + std::to_string(k));
        out.insert("audio/negative/negative-" + std::to_string(k));
    }
    return out;
}

TEST(Catalogues, EverySpokenItemHasAClipInEveryLanguage) {
    const fs::path assets = fs::path(TAPALONG_SOURCE_DIR) / "assets";
    const std::set<std::string> clips = spokenClips();
    ASSERT_GT(clips.size(), 80u);
    for (const Language& l : kLanguages) {
        // A language with an empty folder name uses the shared assets directly; the others are
        // looked up in their own folder, with no falling back to the shared clips.
        const fs::path root = std::string(l.folder).empty() ? assets : assets / l.folder;
        ASSERT_TRUE(fs::is_directory(root / "audio")) << l.code << ": no clips at " << root;
        for (const std::string& c : clips)
            EXPECT_TRUE(fs::exists(root / (c + ".wav")) || fs::exists(root / (c + ".ogg")))
                << l.code << ": " << c;
    }
}

}  // namespace
}  // namespace tl
