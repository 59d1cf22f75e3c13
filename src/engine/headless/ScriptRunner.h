#pragma once

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"

namespace tl {

class Engine;
class SceneObject;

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

    // `out` receives dumps without a file (one line of JSON each).
    ScriptRunner(Engine& engine, std::istream& in, std::ostream& out);

    // Runs to the end of the script or `quit`; 0 on success, 2 for a line it cannot carry out.
    int run();
    // Carries out one line; throws ScriptError.
    void execute(const std::string& line);
    bool finished() const { return finished_; }

    // The object tree of every loaded scene.
    static nlohmann::json dump(Engine& engine);
    // Finds an object by its '/'-joined path, or by a bare name that exactly one object has.
    static SceneObject& resolve(Engine& engine, const std::string& path);
    // Where a tap on the object lands: the centre of its drawn rectangle, else its position.
    static Vec3 tapPoint(SceneObject& object);

  private:
    void frames(long n);
    void pointer(InputEvent::Kind kind, const Vec3& world);

    Engine& engine_;
    std::istream& in_;
    std::ostream& out_;
    long lineNumber_ = 0;
    bool finished_ = false;
};

}  // namespace tl
