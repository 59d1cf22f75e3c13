#pragma once

#include <array>
#include <vector>

#include "app/games/ChoiceBoard.h"
#include "engine/bus/BusMessage.h"

namespace tl {

// The same picture twice, small on btn[0] and big on btn[1]: the question asks for the smaller
// or the bigger one. The two buttons differ in drawn size, never in local scale, because the
// completion step puts the right one's scale back to 1.
class SizeGame : public ComponentOf<SizeGame, ChoiceBoard> {
  public:
    struct Word {
        const char* word;
        int slot;  // 0 the small picture, 1 the big one
    };
    static constexpr std::array<Word, 8> kWords{{{"smaller", 0},
                                                 {"bigger", 1},
                                                 {"bigger", 1},
                                                 {"smaller", 0},
                                                 {"smaller", 0},
                                                 {"bigger", 1},
                                                 {"bigger", 1},
                                                 {"smaller", 0}}};

    std::vector<SpriteRef> ColorSprite;  // the pictures; their names play no part

    SizeGame() : ComponentOf(kSizeBoard) {}
    std::vector<std::vector<SpriteRef>*> pictureSets() override { return {&ColorSprite}; }

    void onCreate() override;
    void OnSizeGame(const BusMessage& message);

  protected:
    size_t minimumSet() const override { return 1; }
    std::vector<int> fill(int n) override;
    std::string word(const std::vector<SpriteRef>&) const override { return asked_; }
    const char* wordContext() const override { return "sizes"; }
    // The right picture only moves to the board's spot, over 3 s, and keeps its size.
    void reward(int num) override;

  private:
    std::string asked_;
};

}  // namespace tl
