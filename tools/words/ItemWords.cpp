// Prints the words the game's tables hold as gettext entries: each game's caption, and every
// item's word with its pictures' folder as the context. tools/extract-words adds them to what
// xgettext finds in tr() calls, so the template holds every text the game can show.
#include <iostream>
#include <set>
#include <string>
#include <utility>

#include "app/contracts/Games.h"
#include "app/games/SizeGame.h"

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main() {
    std::set<std::pair<std::string, std::string>> items;  // (context, word), sorted and once each
    for (const tl::GameInfo& g : tl::kGames) {
        std::cout << "#. The caption of the " << g.name << " game\nmsgid " << quoted(g.caption)
                  << "\nmsgstr \"\"\n\n";
        for (const tl::PictureSet& set : g.sets)
            if (set.folder)
                for (const char* name : set.names) items.emplace(set.folder, name);
    }
    for (const auto& w : tl::SizeGame::kWords) items.emplace("sizes", w.word);
    for (const auto& [context, word] : items)
        std::cout << "msgctxt " << quoted(context) << "\nmsgid " << quoted(word) << "\nmsgstr \"\"\n\n";
    return 0;
}
