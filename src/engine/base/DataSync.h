#pragma once

namespace tl {

// Makes what was just written under the data directory last. On the desktop files go straight to
// disk and this does nothing; in the browser the data directory lives in memory and is copied to
// the page's IndexedDB, so a placed sticker survives closing the tab. Call it after each
// committed write. Each platform implements it in its own source (engine/platform, engine/web).
void syncDataDir();

}  // namespace tl
