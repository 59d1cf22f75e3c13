#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace tl {

struct ParsedCommandLine;

// What the app calls itself; the engine's help, messages and folders follow it.
struct AppName {
    std::string title;    // "Tapalong": the window, the help, the data folder's organisation
    std::string command;  // "tapalong": the binary, its messages, the data and cache folders
};

// The binary's options. Parsing never exits or prints: it says what to print and with which
// status, so `main` stays a few lines and the rules are testable.
struct CommandLine {
    // The help, for the app's name.
    static std::string usage(const AppName& app);

    AppName app;
    bool headless = false;
    bool verbose = false;
    std::optional<std::string> script, trace, dataDir, cacheDir, settings, assets, scene, lang;
    std::optional<int64_t> clock;
    std::optional<int> child;  // --child: whose book and progress the run plays with

    static ParsedCommandLine parse(int argc, const char* const* argv, const AppName& app);

    // The engine's options for these: assets beside the binary, data in the platform's per-app
    // folder and the cache under the user's cache folder unless given; a fixed clock that follows game time
    // with --clock; headless runs neither wait for frame deadlines nor let a background load skip frames.
    EngineOptions engineOptions() const;
    // Where pictures that can be made again are kept: $XDG_CACHE_HOME/<command> (when absolute),
    // else ~/.cache/<command>; empty without either.
    static std::filesystem::path defaultCacheDir(const char* xdgCacheHome, const char* home,
                                                 const std::string& command);
    // --settings, else the assets' settings.json.
    std::filesystem::path settingsFile(const EngineOptions& engine) const;
    // The assets of a binary in `binDir`: the build's folder beside it, else the installed ones
    // (`installedFromBin`: the install's data folder relative to its binaries, as the build was
    // configured), else the folder beside it still, which the caller reports as missing.
    static std::filesystem::path defaultAssets(const std::filesystem::path& binDir,
                                               const std::filesystem::path& installedFromBin);
};

struct ParsedCommandLine {
    std::optional<CommandLine> options;  // set when the run goes ahead
    int exitStatus = 0;                  // otherwise: 0 after --help or --version, 2 for a usage error
    std::string message;                 // what to print (standard output for 0, else standard error)
};

}  // namespace tl
