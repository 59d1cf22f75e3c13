#include "engine/platform/CommandLine.h"

#include <SDL.h>

#include <stdexcept>
#include <string_view>

#include "engine/core/Clock.h"

namespace fs = std::filesystem;

namespace tl {

const char* const CommandLine::kUsage =
    "Usage: tapalong [options]\n"
    "  Plays Tapalong in a window, or headless driven by a script.\n"
    "\n"
    "  --headless          run without a display (needs --script)\n"
    "  --script FILE       run the script's lines (in the window, or headless); '-' reads them\n"
    "                      from standard input\n"
    "  --trace FILE        write the run's events as JSON Lines\n"
    "  --data-dir DIR      where the app keeps its saved data\n"
    "  --settings FILE     settings to use instead of assets/settings.json\n"
    "  --assets DIR        the assets folder (default: assets/ beside the binary, else the\n"
    "                      installed ones)\n"
    "  --clock TICKS       fix the local clock (100 ns ticks since year 1); it then follows game time\n"
    "  --scene NAME        open this scene first instead of the level screen\n"
    "  --lang CODE         play in this language (en, ca, it) instead of the chosen or the system's\n"
    "  --child N           play as the family's child N (0 is the first) and open on their level\n"
    "                      screen\n"
    "  --verbose           print the debug log too (a normal run prints only warnings)\n"
    "  --help              show this help\n"
    "\n"
    "Script lines: frames N | wait S | tap PATH | tap X Y | drag PATH X Y | type TEXT |\n"
    "              screenshot FILE | dump [FILE] | quit        ('#' starts a comment)\n";

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int64_t clockTicks(const std::string& v) {
    const std::string wanted =
        "--clock takes a whole number of ticks from 0 to " + std::to_string(kMaxClockTicks);
    int64_t ticks = 0;
    try {
        size_t used = 0;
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
    if (v.size() != 1 || v[0] < '0' || v[0] > '5') throw UsageError(wanted + ", not " + v);
    return v[0] - '0';
}

}  // namespace

ParsedCommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine o;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                // "--settings --clock 5" forgot the value; taking "--clock" as a file name hides that.
                if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0)
                    throw UsageError(a + " needs a value");
                return argv[++i];
            };
            if (a == "--help" || a == "-h") return {std::nullopt, 0, kUsage};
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
        if (o.headless && !o.script) throw UsageError("--headless needs --script FILE (or -)");
    } catch (const UsageError& e) {
        return {std::nullopt, 2, std::string("tapalong: ") + e.what() + "\n\n" + kUsage};
    }
    return {o, 0, {}};
}

namespace {

fs::path binaryDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path p(base);
        SDL_free(base);
        return p;
    }
    return {};
}

#ifndef TAPALONG_INSTALLED_ASSETS
#define TAPALONG_INSTALLED_ASSETS "../share/tapalong/assets"
#endif

fs::path prefPath() {
    if (char* pref = SDL_GetPrefPath("Tapalong", "tapalong")) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    return fs::current_path();
}

}  // namespace

EngineOptions CommandLine::engineOptions() const {
    EngineOptions eo;
    eo.assets = assets ? fs::path(*assets) : defaultAssets(binaryDir(), TAPALONG_INSTALLED_ASSETS);
    eo.dataDir = dataDir ? fs::path(*dataDir) : prefPath();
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
    std::error_code ec;
    fs::path beside = binDir / "assets";
    if (fs::is_directory(beside, ec)) return beside;
    fs::path installed = (binDir / installedFromBin).lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
    return beside;
}

fs::path CommandLine::settingsFile(const EngineOptions& engine) const {
    return settings ? fs::path(*settings) : engine.assets / "settings.json";
}

}  // namespace tl
