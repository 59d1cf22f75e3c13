#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace tl {

class TextLabel;

// The credits table shipped as assets/credits.json: every part the game ships or links, with its
// copyright and licence, and the notice texts those licences ask to go with every copy.
struct CreditsTable {
    struct Part {
        std::string name, copyright, license, notice;  // notice: a key of `notices`, or empty
    };
    std::vector<Part> parts;
    std::map<std::string, std::string> notices;

    // Nothing when the file is missing or is not such a table.
    static std::optional<CreditsTable> read(const std::string& file);
};

// Lays the credits panel's blocks (a heading over its text) out in pages that fit the panel, by
// the height each block's text really takes once set in the font, and turns the pages. The
// layout waits for the panel's first frame on the screen: only then are the texts rasterised.
class CreditPages : public ComponentOf<CreditPages> {
  public:
    struct Block {
        SceneObject* object = nullptr;  // holds the two labels; inactive until laid out
        TextLabel* heading = nullptr;
        TextLabel* body = nullptr;
        bool joinsNext = false;  // a notice's paragraph: kept on one page with the next when they fit
    };
    std::vector<Block> blocks;
    float top = 0, bottom = 0;      // the space the pages fill, in the object's local units
    TextLabel* pageText = nullptr;  // "2/5"
    SceneObject* previous = nullptr;
    SceneObject* next = nullptr;

    // The credits open at their first page.
    void onEnable() override;
    void onFrame() override;
    // Bound to the previous and next buttons: -1 or +1.
    void turn(int by);

    int pages() const { return pages_; }
    int page() const { return page_; }

  private:
    void layOut();
    void show();

    std::vector<int> pageOf_;
    int pages_ = 0;
    int page_ = 0;
};

}  // namespace tl
