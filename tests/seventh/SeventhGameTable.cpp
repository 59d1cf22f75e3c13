// The game's tables with one game more: the app's six rows, levels and mixed draw, then a row for
// FindGame, its level (11, before the mixed one, which becomes 12) and that level twice in the draw.
// Linked in place of src/app/games/GameTable.cpp.
#include <array>

#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"
#include "seventh/FindGame.h"

namespace tl {

namespace {

constexpr const char* kFindShapes[] = {"star", "heart", "circle", "square", "triangle"};

template <class T, size_t N>
constexpr std::array<T, N + 1> withOneMore(const std::array<T, N>& rows, const T& more) {
    std::array<T, N + 1> out{};
    for (size_t i = 0; i < N; ++i) out[i] = rows[i];
    out[N] = more;
    return out;
}

constexpr auto kSevenGames =
    withOneMore(kAppGames, GameInfo{"FindGame",
                                    "FindBoard",
                                    BoardShape::FourCards,
                                    "find",
                                    {"audio/questions/which-shape-is-a", "audio/shapes/"},
                                    {{{"shapes", kFindShapes}}},
                                    "Find the {name}!",
                                    "Find it",
                                    6,
                                    nullptr,
                                    &test::addFindGame});
static_assert(test::FindGame::kRow == kAppGames.size());

constexpr auto kSevenLevels = withOneMore(kAppLevels, Level{test::FindGame::kRow, 1});
constexpr std::array<int, kAppMixedDraw.size() + 2> kSevenMixedDraw = [] {
    std::array<int, kAppMixedDraw.size() + 2> out{};
    for (size_t i = 0; i < kAppMixedDraw.size(); ++i) out[i] = kAppMixedDraw[i];
    out[kAppMixedDraw.size()] = out[kAppMixedDraw.size() + 1] = static_cast<int>(kAppLevels.size());
    return out;
}();

}  // namespace

const std::span<const GameInfo> kGames{kSevenGames};
const std::span<const Level> kLevels{kSevenLevels};
const std::span<const int> kMixedDraw{kSevenMixedDraw};

}  // namespace tl
