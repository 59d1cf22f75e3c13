#pragma once

#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tl {

class Engine;
class SceneObject;
class Renderer;

// A line the runner cannot carry out: the run stops with exit status 2.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Drives the engine from a script, one command a line (see README "The headless runner").
// Frames advance by a fixed 1/30 s of game time.
class ScriptRunner {
  public:
    static constexpr double kFrameTime = 1.0 / 30.0;
    // The longest run one line may ask for: far beyond any test (about a thousand years of
    // game time) and well inside what a frame counter and a double hold exactly.
    static constexpr double kMaxFrames = 1e12;

    // `out` receives dumps without a file (one line of JSON each).
    ScriptRunner(Engine& engine, std::istream& in, std::ostream& out);

    // Runs to the end of the script or `quit`; 0 on success, 2 for a line it cannot carry out
    // or output that could not be written, 128 + the signal's number when interrupted.
    int run();
    // Carries out one line; throws ScriptError.
    void execute(const std::string& line);
    bool finished() const { return finished_; }
    // The most frames the whole run may step; lines that ask for more stop early (fuzzing keeps
    // every input short this way). Unlimited by default.
    void setFrameBudget(double frames) { budget_ = frames; }

    // SIGINT and SIGTERM stop a run at once (between frames, or while waiting for a line)
    // instead of becoming a quit event nobody reads. Call before SDL starts.
    static void installSignalHandlers();
    // The signal that asked the run to stop, or 0.
    static int interruption();

    // The object tree of every loaded scene.
    static nlohmann::json dump(Engine& engine);
    // Finds an object by its '/'-joined path, or by a bare name that exactly one object has.
    static SceneObject& resolve(Engine& engine, const std::string& path);
    // Where a tap on the object lands: the centre of its drawn rectangle, else its position.
    static Vec3 tapPoint(SceneObject& object);

  private:
    // One script line split into its command and words; `text` is the line without comment.
    struct Line {
        std::string text;
        std::string raw;  // the same untrimmed at its end (what `type` types)
        std::string command;
        std::vector<std::string> args;
        double number(size_t i) const;
    };
    struct Command {
        const char* name;
        size_t minArgs;
        size_t maxArgs;
        void (ScriptRunner::*run)(const Line&);
    };
    static const std::vector<Command>& commands();

    void framesCommand(const Line& l);
    void waitCommand(const Line& l);
    void tapCommand(const Line& l);
    void dragCommand(const Line& l);
    void typeCommand(const Line& l);
    void windowCommand(const Line& l);
    void fingerCommand(const Line& l);
    void mouseCommand(const Line& l);
    void screenshotCommand(const Line& l);
    void dumpCommand(const Line& l);
    void quitCommand(const Line& l);

    void frames(double n);
    // The window the finger, mouse and window lines act on; throws in a headless run.
    Renderer& window(const Line& l) const;
    // The window's events read into the engine's input (a command's event, a new window size).
    void readEvents();
    void pointer(InputEvent::Kind kind, const Vec3& world);
    bool readLine(std::string& line);

    Engine& engine_;
    std::istream& in_;
    std::ostream& out_;
    long lineNumber_ = 0;
    bool finished_ = false;
    double budget_ = std::numeric_limits<double>::infinity();
};

}  // namespace tl
