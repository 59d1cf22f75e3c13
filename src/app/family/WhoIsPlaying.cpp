/*
 * Makes the tapped child the one playing, then loads the level screen; a refused tap only pops.
 */
#include "app/family/WhoIsPlaying.h"

#include <string>

#include "app/contracts/Messages.h"
#include "app/contracts/SceneNames.h"
#include "app/family/Children.h"
#include "engine/core/Engine.h"

namespace tl {

void WhoIsPlaying::choose(int index) {
    engine().bus().publish(this, msg::PopButton, 1);
    Children* family = engine().service<Children>();
    // Selection must succeed first, so loading starts with the new child already playing.
    if (!family || index < 0 || !family->select(static_cast<size_t>(index))) return;
    engine().log("playing: child " + std::to_string(index));
    engine().scenes().loadInBackground(scene::LevelScreen);
}

}  // namespace tl
