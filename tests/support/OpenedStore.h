#pragma once

#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"

namespace tl::test {

// A data folder's store opened from a test as another copy of the game would open it, beside (or
// after) the game, with a quiet log of its own: what the store met (an unreadable file, a busy
// writer) is in `log.lines()`.
struct OpenedStore {
    explicit OpenedStore(const std::filesystem::path& dataDir)
        : db(std::make_shared<StoreDatabase>(dataDir, quiet(log))), prefs(db) {}

    Trace trace;
    Log log{trace};
    std::shared_ptr<StoreDatabase> db;
    PrefStore prefs;

  private:
    static Log& quiet(Log& log) {
        log.setEcho(false);
        return log;
    }
};

}  // namespace tl::test
