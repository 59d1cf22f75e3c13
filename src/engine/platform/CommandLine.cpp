/*
 * Turns the argument list into options, or into a message and an exit status, and later turns the
 * options into engine settings and folders. parse() reads the arguments from left to right; a bad
 * one throws UsageError, which parse() itself catches and reports with the help text.
 * engineOptions() is the step that asks SDL and the file system where things are. settingsFile()
 * comes after it, because the default settings file lies in the assets folder chosen there.
 */
#include "engine/platform/CommandLine.h"

#include <SDL.h>

#include <stdexcept>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/platform/AppVersion.h"

namespace fs = std::filesystem;

namespace tl {

namespace {

// {command} and {title} stand for the app's names.
constexpr std::string_view kUsage =
    "Usage: {command} [options]\n"
    "  Plays {title} in a window, or headless driven by a script.\n"
    "\n"
    "  --headless          run without a display (needs --script)\n"
    "  --script FILE       run the script's lines (in the window, or headless); '-' reads them\n"
    "                      from standard input\n"
    "  --trace FILE        write the run's events as JSON Lines\n"
    "  --data-dir DIR      where the app keeps the saved data (default: $XDG_DATA_HOME/{title}/\n"
    "                      {command}, else ~/.local/share/{title}/{command})\n"
    "  --cache-dir DIR     where it keeps the pictures it can make again (default:\n"
    "                      $XDG_CACHE_HOME/{command}, else ~/.cache/{command})\n"
    "  --settings FILE     settings to use instead of assets/settings.json\n"
    "  --assets DIR        the assets folder (default: assets/ beside the binary, else the\n"
    "                      installed ones)\n"
    "  --clock TICKS       fix the local clock (100 ns ticks since year 1); it then follows game time\n"
    "  --scene NAME        open this scene first instead of the level screen\n"
    "  --lang CODE         play in this language (en, ca, it) instead of the chosen or the system's\n"
    "  --child N           play as the family's child N (0 is the first) and open on their level\n"
    "                      screen\n"
    "  --verbose           print the debug log too (a normal run prints only warnings)\n"
    "  --version           print the version\n"
    "  --help              show this help\n"
    "\n"
    "Script lines ('#' starts a comment):\n"
    "  frames N                      run N frames\n"
    "  wait S                        run frames until S seconds of game time have passed\n"
    "  tap PATH | tap X Y            tap the object at PATH, or a point of the 1920x1080 screen\n"
    "  drag PATH X Y                 drag the object at PATH to world point (X, Y)\n"
    "  type TEXT                     type into the focused input field\n"
    "  window W H                    resize the window (a window run only)\n"
    "  finger down|move|up X Y       a finger at window point (X, Y) (a window run only)\n"
    "  mouse down|move|up X Y        the mouse's left button there (a window run only)\n"
    "  screenshot FILE               write the current frame as PNG\n"
    "  dump [FILE]                   write the object tree as JSON\n"
    "  quit                          end the run\n";

}  // namespace

namespace {

// The search goes on behind the inserted name, so a name that contains the mark is not replaced
// again and the loop ends. In "Usage: {command}" the mark is at 7; with the eight letters of
// "tapalong" put in, the search resumes at 15. The mark must not be empty.
void replaceAll(std::string& text, std::string_view mark, const std::string& name) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
        text.replace(at, mark.size(), name);
}

}  // namespace

std::string CommandLine::usage(const AppName& app) {
    std::string text(kUsage);
    replaceAll(text, "{command}", app.command);
    replaceAll(text, "{title}", app.title);
    return text;
}

namespace {

// Must not derive from std::logic_error: clockTicks() throws it inside a try block that catches
// logic_error for the failures of std::stoll.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int64_t clockTicks(const std::string& v) {
    const std::string wanted =
        "--clock takes a whole number of ticks from 0 to " + std::to_string(kMaxClockTicks);
    int64_t ticks = 0;
    try {
        size_t used = 0;
        // std::stoll stops at the first character that is no digit and reports how many it used.
        // For "12x" that is 2 of 3, so the text is refused instead of being read as 12.
        ticks = std::stoll(v, &used);
        if (used != v.size()) throw UsageError(wanted + ", not " + v);
    } catch (const std::logic_error&) {  // not a number, or out of the int64 range
        throw UsageError(wanted + ", not " + v);
    }
    // Outside the calendar's years 1 to 9999 dates make no sense and game time could overflow it.
    if (ticks < 0 || ticks > kMaxClockTicks) throw UsageError(wanted + ", not " + v);
    return ticks;
}

int childNumber(const std::string& v) {
    const std::string wanted = "--child takes a child's number from 0 to 5";
    // Asking for exactly one character refuses an empty text, "05", "+3" and "12" without any
    // number parsing. "4" passes and gives '4' - '0' = 4.
    if (v.size() != 1 || v[0] < '0' || v[0] > '5') throw UsageError(wanted + ", not " + v);
    return v[0] - '0';
}

}  // namespace

// The first thing that settles the outcome wins: "--help --bogus" prints the help with status 0,
// while "--bogus --help" is a usage error with status 2. An option given twice keeps its last
// value.
ParsedCommandLine CommandLine::parse(int argc, const char* const* argv, const AppName& app) {
    CommandLine o;
    o.app = app;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes the next argument and moves the loop's own index past it, so call it once per
            // option. For "--lang ca" at index 1 it returns argument 2 and the loop goes on at 3.
            // Only a leading "--" counts as a forgotten value; a single "-" has to pass, since
            // --script uses it for standard input.
            auto value = [&]() -> std::string {
                // "--settings --clock 5" forgot the value; taking "--clock" as a file name hides that.
                if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0)
                    throw UsageError(a + " needs a value");
                return argv[++i];
            };
            if (a == "--help" || a == "-h") return {std::nullopt, 0, usage(app)};
            if (a == "--version") return {std::nullopt, 0, app.command + " " + appVersion() + "\n"};
            if (a == "--headless")
                o.headless = true;
            else if (a == "--verbose")
                o.verbose = true;
            else if (a == "--script")
                o.script = value();
            else if (a == "--trace")
                o.trace = value();
            else if (a == "--data-dir")
                o.dataDir = value();
            else if (a == "--cache-dir")
                o.cacheDir = value();
            else if (a == "--settings")
                o.settings = value();
            else if (a == "--assets")
                o.assets = value();
            else if (a == "--scene")
                o.scene = value();
            else if (a == "--lang")
                o.lang = value();
            else if (a == "--clock")
                o.clock = clockTicks(value());
            else if (a == "--child")
                o.child = childNumber(value());
            else
                throw UsageError("unknown option " + a);
        }
        // Checked after the loop because --script may come after --headless.
        if (o.headless && !o.script) throw UsageError("--headless needs --script FILE (or -)");
    } catch (const UsageError& e) {
        return {std::nullopt, 2, app.command + ": " + e.what() + "\n\n" + usage(app)};
    }
    return {o, 0, {}};
}

namespace {

// SDL allocates the text, so it is copied into the path and then freed. If SDL cannot tell the
// folder, the empty path makes the default assets folder relative to the working directory.
fs::path binaryDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path p(base);
        SDL_free(base);
        return p;
    }
    return {};
}

#ifndef TAPALONG_INSTALLED_ASSETS
// Relative to the binary's folder; a build that installs elsewhere defines its own value.
#define TAPALONG_INSTALLED_ASSETS "../share/tapalong/assets"
#endif

// SDL builds the path from the title as organisation and the command as application, and creates
// the folder if needed. Changing either name therefore moves where saved data is looked for.
// Without such a folder the working directory is used.
fs::path prefPath(const AppName& app) {
    if (char* pref = SDL_GetPrefPath(app.title.c_str(), app.command.c_str())) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    return fs::current_path();
}

}  // namespace

EngineOptions CommandLine::engineOptions() const {
    EngineOptions eo;
    // A folder given on the command line is taken as it is; only the defaults are searched for.
    eo.assets = assets ? fs::path(*assets) : defaultAssets(binaryDir(), TAPALONG_INSTALLED_ASSETS);
    eo.dataDir = dataDir ? fs::path(*dataDir) : prefPath(app);
#ifndef __EMSCRIPTEN__  // the browser keeps no pictures (SpriteCache)
    eo.cacheDir = cacheDir ? fs::path(*cacheDir)
                           : defaultCacheDir(SDL_getenv("XDG_CACHE_HOME"), SDL_getenv("HOME"), app.command);
#endif
    eo.clockStart = clock;
    eo.verbose = verbose;
    eo.waitForBackgroundLoads = headless;
#ifdef __EMSCRIPTEN__
    eo.paceFrames = false;  // the browser calls each frame at its time; a wait there would block the page
#else
    eo.paceFrames = !headless;
#endif
    return eo;
}

fs::path CommandLine::defaultAssets(const fs::path& binDir, const fs::path& installedFromBin) {
    // With an error code, is_directory() answers false for a path it cannot examine instead of
    // throwing, so the search moves on to the next candidate.
    std::error_code ec;
    fs::path beside = binDir / "assets";
    if (fs::is_directory(beside, ec)) return beside;
    // Folds the ".." by text alone, without following links: "/usr/bin" with
    // "../share/tapalong/assets" becomes "/usr/share/tapalong/assets". An absolute
    // installedFromBin replaces binDir altogether.
    fs::path installed = (binDir / installedFromBin).lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
    return beside;
}

// Takes the environment's values as arguments and reads nothing itself; either may be null. With
// "/var/c" and "tapalong" the result is "/var/c/tapalong"; an empty or relative first value falls
// through to the home folder.
fs::path CommandLine::defaultCacheDir(const char* xdgCacheHome, const char* home,
                                      const std::string& command) {
    // XDG's base directories ignore a relative $XDG_CACHE_HOME.
    if (xdgCacheHome && fs::path(xdgCacheHome).is_absolute()) return fs::path(xdgCacheHome) / command;
    // An empty home would give a ".cache" relative to the working directory, so it counts as
    // unset.
    if (home && *home) return fs::path(home) / ".cache" / command;
    return {};  // nowhere to keep it: pictures are made every run
}

// Pass the result of engineOptions(), whose assets folder is already settled. A path from
// --settings is not looked up in that folder.
fs::path CommandLine::settingsFile(const EngineOptions& engine) const {
    return settings ? fs::path(*settings) : engine.assets / "settings.json";
}

}  // namespace tl
