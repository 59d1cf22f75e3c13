/*
 * Drives an engine from a text script, one command per line, and can describe the scene as JSON.
 * The run loop reads a line, splits it into words, checks it against a command table and calls the
 * matching handler. Handlers queue input, directly or as SDL events that an event source then
 * pumps in, and afterwards step the engine by fixed frames so that the input takes effect.
 * Stepping draws on one frame budget shared by the whole run. Script mistakes and stop signals
 * travel as exceptions to the run loop, which turns them into exit codes.
 */
#include "engine/headless/ScriptRunner.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/core/Drawable.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSource.h"
#include "engine/headless/StopSignals.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace tl {

namespace {

// Text made only of blanks gives an empty string; without that early return the npos start would
// make substr throw.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Keeps four decimals, halves away from zero: 0.123456 becomes 1234.56, rounds to 1235 and comes
// back as 0.1235.
double round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}
nlohmann::json point(const Vec3& v) {
    return nlohmann::json::array({round4(v.x), round4(v.y), round4(v.z)});
}

// "a/b" gives two parts and "/a" an empty one before "a"; an empty string gives none, which
// resolve() relies on to reject it.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) parts.push_back(part);
    return parts;
}

}  // namespace

namespace {

// Thrown between frames when a signal asked the run to stop.
struct Interrupted {};

}  // namespace

// The streams are held by reference, so they must outlive the runner.
ScriptRunner::ScriptRunner(Engine& engine, std::istream& in, std::ostream& out)
    : engine_(engine), in_(in), out_(out) {}

// Call this before SDL is initialised, as SDL reads the hint when it sets up its own handlers.
void ScriptRunner::installSignalHandlers() {
    // SDL would turn these into a quit event; the runner reads no events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    stopSignals::install();
}

int ScriptRunner::interruption() {
    return stopSignals::received();
}

// Returns false at the end of the input. The reading flag is up only around the blocking read, and
// a signal wins over a line that was read: the line is dropped and Interrupted thrown.
bool ScriptRunner::readLine(std::string& line) {
    stopSignals::reading(true);
    // A signal that came just before the flag was set is seen here.
    const bool got = !stopSignals::received() && static_cast<bool>(std::getline(in_, line));
    stopSignals::reading(false);
    if (stopSignals::received()) throw Interrupted{};
    return got;
}

// Returns 0 when the script ends or quits, 2 on a script or trace error, and 128 plus the signal
// number when interrupted, so SIGINT (2) gives 130.
int ScriptRunner::run() {
    std::string line;
    try {
        while (!finished_ && readLine(line)) {
            execute(line);
            if (engine_.trace().failed()) throw ScriptError("could not write the trace");
        }
        // Also covers a script without lines, where the check inside the loop is not reached.
        if (engine_.trace().failed()) throw ScriptError("could not write the trace");
    } catch (const ScriptError& e) {
        std::cerr << "tapalong: script line " << lineNumber_ << ": " << e.what() << "\n";
        return 2;
    } catch (const Interrupted&) {
        std::cerr << "tapalong: interrupted at script line " << lineNumber_ << "\n";
        return 128 + stopSignals::received();
    }
    // The quit command has already told the engine to quit; a script that simply runs out has not.
    if (!engine_.quitting()) engine_.quit();
    return 0;
}

// Steps up to n frames, stopping early without an error once the engine is quitting or the budget
// is below 1. The counter is a double because n may reach 1e12, beyond a 32-bit int, while a
// double still counts such whole numbers exactly.
void ScriptRunner::frames(double n) {
    for (double i = 0; i < n && !engine_.quitting() && budget_ >= 1; ++i) {
        // Checked before each step, so a long wait can be interrupted and a frame is not left half
        // done.
        if (stopSignals::received()) throw Interrupted{};
        budget_ -= 1;
        engine_.step(kFrameTime);
    }
}

void ScriptRunner::pointer(InputEvent::Kind kind, const Vec3& world) {
    engine_.input().push(InputEvent{kind, world, {}});
}

// The whole word must be a finite number. For "12px" stod reads 12 but uses only 2 of 4
// characters, so it is refused, as are "nan" and "inf".
double ScriptRunner::Line::number(size_t i) const {
    const std::string& word = args.at(i);
    try {
        size_t used = 0;
        const double v = std::stod(word, &used);
        // Both a failed check here and an exception from stod fall through to the one error below.
        if (used == word.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    throw ScriptError("cannot read a number from \"" + word + "\" in: " + text);
}

// Each row holds the name, the fewest and most arguments, and the handler. execute() enforces the
// counts first, which is what lets handlers index their arguments unchecked; widening a range
// means checking its handler too.
const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
    static const std::vector<Command> table{
        {"frames", 1, 1, &ScriptRunner::framesCommand},
        {"wait", 1, 1, &ScriptRunner::waitCommand},
        {"tap", 1, 2, &ScriptRunner::tapCommand},
        {"drag", 3, 3, &ScriptRunner::dragCommand},
        {"type", 1, SIZE_MAX, &ScriptRunner::typeCommand},
        {"window", 2, 2, &ScriptRunner::windowCommand},
        {"finger", 3, 3, &ScriptRunner::fingerCommand},
        {"mouse", 3, 3, &ScriptRunner::mouseCommand},
        {"screenshot", 1, 1, &ScriptRunner::screenshotCommand},
        {"dump", 0, 1, &ScriptRunner::dumpCommand},
        {"quit", 0, 0, &ScriptRunner::quitCommand},
    };
    return table;
}

void ScriptRunner::execute(const std::string& rawLine) {
    // Blank and comment lines count as well, so error messages match the line in the script.
    ++lineNumber_;
    Line l;
    l.text = rawLine;
    // A # starts a comment wherever it stands, even within the text of a type command or a file
    // name.
    if (const size_t hash = l.text.find('#'); hash != std::string::npos) l.text.erase(hash);
    // `type` takes the rest of the line as written: only the line's end and the indent go.
    while (!l.text.empty() && (l.text.back() == '\n' || l.text.back() == '\r')) l.text.pop_back();
    // For a line of blanks the search gives npos, and the min turns that into the line's length,
    // so substr yields an empty string instead of throwing.
    l.raw = l.text.substr(std::min(l.text.size(), l.text.find_first_not_of(" \t")));
    // From here raw keeps trailing spaces and text does not: "  type hi  " leaves raw as "type hi
    // " and text as "type hi".
    l.text = trim(l.text);
    if (l.text.empty()) return;
    std::istringstream words(l.text);
    words >> l.command;
    for (std::string w; words >> w;) l.args.push_back(w);

    for (const Command& c : commands()) {
        if (l.command != c.name) continue;
        if (l.args.size() < c.minArgs || l.args.size() > c.maxArgs) {
            if (l.command == "type") throw ScriptError("type needs text: " + l.text);
            throw ScriptError("wrong number of arguments in: " + l.text);
        }
        (this->*c.run)(l);
        return;
    }
    throw ScriptError("unknown command \"" + l.command + "\" in: " + l.text);
}

void ScriptRunner::framesCommand(const Line& l) {
    const double n = l.number(0);
    if (n < 0 || n != std::floor(n)) throw ScriptError("frames takes a whole number: " + l.text);
    if (n > kMaxFrames) throw ScriptError("frames takes at most 1e12 frames: " + l.text);
    frames(n);
}

void ScriptRunner::waitCommand(const Line& l) {
    const double s = l.number(0);
    if (s < 0) throw ScriptError("wait takes seconds >= 0: " + l.text);
    // Rounds up to whole frames, so the wait is not cut short, but first takes off a sliver for
    // floating-point error: a quotient of 3.0000000001 gives 3 frames, not 4, while 3.2 gives 4.
    const double n = std::ceil(s / kFrameTime - 1e-6);
    if (n > kMaxFrames) throw ScriptError("wait takes at most 1e12 frames of game time: " + l.text);
    frames(n);
}

void ScriptRunner::tapCommand(const Line& l) {
    Vec3 at;
    // Two arguments are a screen position, converted to the world; one is an object's path.
    if (l.args.size() == 2) {
        at = screenToWorld(static_cast<float>(l.number(0)), static_cast<float>(l.number(1)));
    } else {
        at = tapPoint(resolve(engine_, l.args[0]));
    }
    // Press and release are both queued before the single frame that follows.
    pointer(InputEvent::Kind::PointerDown, at);
    pointer(InputEvent::Kind::PointerUp, at);
    frames(1);
}

void ScriptRunner::dragCommand(const Line& l) {
    const Vec3 from = tapPoint(resolve(engine_, l.args[0]));
    // Unlike the two numbers of a tap, these are used as world coordinates, at z 0. They are read
    // before the press, so a bad number cannot leave the pointer down.
    const Vec3 to{static_cast<float>(l.number(1)), static_cast<float>(l.number(2)), 0.0f};
    pointer(InputEvent::Kind::PointerDown, from);
    frames(1);
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
        // The moves land at 0.2, 0.4, 0.6, 0.8 and 1.0 of the way, the last exactly on the target.
        // With the press and the release a drag takes seven frames.
        pointer(InputEvent::Kind::PointerMove, Vec3::lerp(from, to, static_cast<float>(i) / kSteps));
        frames(1);
    }
    pointer(InputEvent::Kind::PointerUp, to);
    frames(1);
}

void ScriptRunner::typeCommand(const Line& l) {
    // The text is the rest of the line after the one space that ends the command, as written:
    // spaces before, inside and after it included.
    engine_.input().push(InputEvent{InputEvent::Kind::Text, {}, l.raw.substr(l.command.size() + 1)});
    frames(1);
}

// Runs between pushing SDL events and stepping, so the coming frame sees them; without an event
// source it does nothing.
void ScriptRunner::readEvents() {
    if (EventSource* events = engine_.service<EventSource>()) events->pump(engine_);
}

// For commands that need a real window: a missing renderer and a headless one are both script
// errors.
Renderer& ScriptRunner::window(const Line& l) const {
    Renderer* r = engine_.service<Renderer>();
    if (!r || r->headless())
        throw ScriptError(l.command + " needs a window (run without --headless): " + l.text);
    return *r;
}

void ScriptRunner::windowCommand(const Line& l) {
    const double w = l.number(0), h = l.number(1);
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || w != std::floor(w) || h != std::floor(h))
        throw ScriptError("window takes a width and a height of 1 to 16384: " + l.text);
    Renderer& r = window(l);
    SDL_SetWindowSize(r.window(), static_cast<int>(w), static_cast<int>(h));
    readEvents();
    frames(1);
}

namespace {
// "down", "move" or "up" to the event types of a finger and of the mouse.
int phaseOf(const std::string& word) {
    if (word == "down") return 0;
    if (word == "move") return 1;
    if (word == "up") return 2;
    return -1;
}
}  // namespace

void ScriptRunner::fingerCommand(const Line& l) {
    const int phase = phaseOf(l.args[0]);
    if (phase < 0) throw ScriptError("finger takes down, move or up: " + l.text);
    const double x = l.number(1), y = l.number(2);
    Renderer& r = window(l);
    int w = 0, h = 0;
    SDL_GetWindowSize(r.window(), &w, &h);
    // As a touch screen reports it: the finger's place as a fraction of the window.
    SDL_Event e{};
    e.type = phase == 0 ? SDL_FINGERDOWN : phase == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    e.tfinger.windowID = SDL_GetWindowID(r.window());
    // At x 100 in a window 400 wide this is 0.25; the max keeps a zero size from dividing.
    e.tfinger.x = static_cast<float>(x / std::max(w, 1));
    e.tfinger.y = static_cast<float>(y / std::max(h, 1));
    e.tfinger.pressure = phase == 2 ? 0.0f : 1.0f;
    SDL_PushEvent(&e);
    readEvents();
    frames(1);
}

void ScriptRunner::mouseCommand(const Line& l) {
    const int phase = phaseOf(l.args[0]);
    if (phase < 0) throw ScriptError("mouse takes down, move or up: " + l.text);
    // Far outside any window is as good as a million pixels away, and fits an int.
    const auto pixel = [&](size_t i) {
        return static_cast<int>(std::lround(std::clamp(l.number(i), -1e6, 1e6)));
    };
    const int x = pixel(1), y = pixel(2);
    Renderer& r = window(l);
    SDL_Event e{};
    if (phase == 1) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(r.window());
        // Moves are reported with the left button held, whether or not a "mouse down" came before.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = phase == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(r.window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = phase == 0 ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&e);
    readEvents();
    frames(1);
}

void ScriptRunner::screenshotCommand(const Line& l) {
    Renderer* r = engine_.service<Renderer>();
    std::string why;
    if (!r) throw ScriptError("could not write the screenshot " + l.args[0] + ": no renderer");
    if (!r->screenshot(l.args[0], &why))
        throw ScriptError("could not write the screenshot " + l.args[0] + ": " + why);
}

void ScriptRunner::dumpCommand(const Line& l) {
    // Built before the file is opened, so an exception while describing the scene leaves an
    // existing file untouched.
    const std::string text = dump(engine_).dump();
    if (l.args.empty()) {
        // endl flushes, so a failed write shows in the check that follows.
        out_ << text << std::endl;
        if (!out_) throw ScriptError("could not write the dump to standard output");
        return;
    }
    // Closed before judging: a full disk shows only when the buffer is written out.
    std::ofstream f(l.args[0]);
    f << text << "\n";
    f.close();
    if (!f) throw ScriptError("could not write the dump " + l.args[0]);
}

void ScriptRunner::quitCommand(const Line&) {
    engine_.quit();
    finished_ = true;
}

// Finds exactly one object or throws. A bare name matches at any depth, while a path with slashes
// is followed down from the roots of the persistent and the current scene.
SceneObject& ScriptRunner::resolve(Engine& engine, const std::string& path) {
    std::vector<SceneObject*> found;
    const std::vector<std::string> parts = split(path);
    if (parts.empty()) throw ScriptError("empty object path");
    if (parts.size() == 1) {
        engine.scenes().forEachObject([&](SceneObject& o) {
            if (o.name() == path) found.push_back(&o);
        });
    } else {
        std::vector<SceneObject*> level;
        auto roots = [&](Scene& s) {
            for (auto& r : s.roots())
                if (r->name() == parts[0]) level.push_back(r.get());
        };
        roots(engine.scenes().persistent());
        if (engine.scenes().current()) roots(*engine.scenes().current());
        // Every match is kept at each level, so only the full path has to be unique: with two
        // roots "A", "A/B" resolves if just one of them has a child "B".
        for (size_t i = 1; i < parts.size(); ++i) {
            std::vector<SceneObject*> next;
            for (SceneObject* o : level)
                for (auto& c : o->children())
                    if (c->name() == parts[i]) next.push_back(c.get());
            level.swap(next);
        }
        found = level;
    }
    if (found.empty()) throw ScriptError("no object at \"" + path + "\"");
    if (found.size() > 1)
        throw ScriptError("\"" + path + "\" names " + std::to_string(found.size()) +
                          " objects; give its path");
    return *found.front();
}

// The centre of the first drawable component that reports a rectangle, or the object's position if
// none does.
Vec3 ScriptRunner::tapPoint(SceneObject& object) {
    std::optional<WorldRect> rect;
    for (auto& c : object.components())
        if (auto* d = dynamic_cast<Drawable*>(c.get()))
            if (auto r = d->worldRect()) {
                rect = r;
                break;
            }
    return rect ? rect->center() : object.position();
}

nlohmann::json ScriptRunner::dump(Engine& engine) {
    nlohmann::json objects = nlohmann::json::array();
    engine.scenes().forEachObject([&](SceneObject& o) {
        nlohmann::json j;
        j["path"] = o.path();
        j["active"] = o.activeSelf();
        j["activeInHierarchy"] = o.activeInHierarchy();
        j["position"] = point(o.position());
        j["scale"] = point(o.localScale());
        for (auto& c : o.components()) c->describe(j);
        // j is moved away here, after the components have described themselves into it; the copies
        // below must not use it and follow their owner in the list.
        objects.push_back(std::move(j));
        for (auto& c : o.components())
            c->describeCopies([&](const SceneObject& templ, const Vec3& at, const nlohmann::json& detail) {
                nlohmann::json copy;
                copy["path"] = templ.path();
                copy["active"] = true;
                // The template's own active flag is left out: a copy counts as active in the
                // hierarchy when the template has no parent or an active one.
                copy["activeInHierarchy"] = !templ.parent() || templ.parent()->activeInHierarchy();
                copy["position"] = point(at);
                copy["scale"] = point(templ.localScale());
                for (auto& tc : templ.components()) tc->describe(copy);
                // Merged last, so the details of one copy replace what the template's components
                // wrote under the same keys.
                copy.update(detail);
                objects.push_back(std::move(copy));
            });
    });
    return {{"frame", engine.frame()},
            {"t", round4(engine.time())},
            {"scene", engine.scenes().current() ? engine.scenes().current()->name() : ""},
            {"objects", std::move(objects)}};
}

}  // namespace tl
