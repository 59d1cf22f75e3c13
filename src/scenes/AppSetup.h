#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/CommandLine.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

class Engine;

// How the app's services are set up for a run.
struct AppSetup {
    // The settings file; empty: the assets' settings.json.
    std::filesystem::path settingsFile{};  // braces: a designated initializer may leave it out
    // No sound device at all (tests, benchmarks): clips still load and time their playing.
    bool silent = false;
    // Open outbound links in the browser; otherwise they are only recorded in the trace.
    bool openLinks = false;
    // The store, when already being opened (StoreDatabase::openAhead).
    std::shared_ptr<StoreDatabase::Opening> store{};
    // The language asked for (--lang); otherwise the family's choice, else the system's.
    std::optional<std::string> language{};
};

// The app's name, for its command line, its folders and its window.
AppName appName();

// Installs the app's services (the font its text is drawn in among them) and registers its scenes on a fresh
// engine: the one wiring shared by the binary, the tests and the benchmarks. A new service is one line in
// `installServices`.
void installApp(Engine& engine, const AppSetup& setup = {});
void installServices(Engine& engine, const AppSetup& setup);

}  // namespace tl
