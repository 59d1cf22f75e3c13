// The app's own table of games and levels. A build that plays other games (the tests' seventh)
// links a file of its own defining these three instead; this one is then not linked at all.
#include "app/contracts/Games.h"
#include "app/contracts/Levels.h"

namespace tl {

const std::span<const GameInfo> kGames{kAppGames};
const std::span<const Level> kLevels{kAppLevels};
const std::span<const int> kMixedDraw{kAppMixedDraw};

}  // namespace tl
