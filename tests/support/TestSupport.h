#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "support/TempDir.h"

namespace tl {
class Renderer;
}

namespace tl::test {

inline constexpr int64_t kTestTicks = 638000000000000000LL;

// How a test engine is set up. Designated initializers name what differs from the usual: the
// build's assets, stores in memory, a clock that follows game time.
struct TestOptions {
    int64_t ticks = kTestTicks;
    // The local clock stands still at `ticks` instead of following game time.
    bool fixedClock = false;
    // The stores live in `dataDir()`, a folder in the scratch folder (else in memory).
    bool scratchData = false;
    // A data folder of the test's own, kept after the engine (a later visit's engine opens it
    // again); wins over `scratchData`.
    std::filesystem::path dataDir{};
    // The assets are `assetsDir()`, an empty folder in the scratch folder that the test fills
    // with `writeAsset` (else the build's assets).
    bool scratchAssets = false;
    // An assets folder of the test's own (e.g. another test engine's scratch assets); wins over
    // `scratchAssets`.
    std::filesystem::path assets{};
};

// The one engine the in-process tests run on: the engine with its options, the trace kept in
// memory and the log quiet; a scratch folder removed with the object (made on first use); an
// optional headless software renderer; frame and time stepping, input and trace reading.
// The app's wiring is `wireApp` (support/AppWiring.h), for the suites that link the app.
class TestEngine {
  public:
    explicit TestEngine(TestOptions options = {});
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    std::unique_ptr<Engine> engine;
    GameTimeClock* clock = nullptr;  // the engine's, when it follows game time; tests may move it on

    Engine* operator->() const { return engine.get(); }
    Engine& operator*() const { return *engine; }

    // The scratch folder, removed with the test engine.
    const std::filesystem::path& scratch();
    // The data folder the engine was given (empty: stores in memory).
    const std::filesystem::path& dataDir() const { return engine->options().dataDir; }
    const std::filesystem::path& assetsDir() const { return engine->options().assets; }
    // Writes a file below the assets folder and indexes the assets again.
    void writeAsset(const std::string& relativePath, const std::string& bytes);
    // Indexes the assets folder again after files were written into it by other means.
    void reindexAssets();

    // Registers `builder` as scene `name` and switches to it now.
    void build(const std::function<void(Scene&)>& builder, const std::string& name = "S");
    // A headless software renderer on the engine (made on first use).
    Renderer& renderer();

    void frames(int n, double dt = 1.0 / 30.0);
    void seconds(double s, double dt = 1.0 / 30.0);

    // Pointer, text and key input as the platform would queue it.
    void press(const Vec3& at);
    void move(const Vec3& at);
    void release(const Vec3& at);
    // A press and a release at `at` (or on the object's world position), then one frame.
    void tap(const Vec3& at);
    void tap(const SceneObject& object);
    void type(const std::string& text);
    void key(InputEvent::Kind kind);

    // The trace's length now, to read what follows.
    size_t mark() const;
    // Number of trace events of a kind, optionally with a given "type" field.
    int count(const std::string& event, const std::string& type = "") const;
    // Trace events of one kind from index `from` on, optionally of one type.
    std::vector<nlohmann::json> eventsSince(size_t from, const std::string& event,
                                            const std::string& type = "") const;
    // The message types published from index `from` on, in order.
    std::vector<std::string> publishedSince(size_t from) const;
    // The clips an audio source started from index `from` on, with the game time of each start.
    struct Played {
        std::string clip;
        double t;
    };
    std::vector<Played> playsSince(size_t from, const std::string& source) const;
    // Log lines containing `text`.
    int logLines(const std::string& text) const;

  private:
    std::unique_ptr<TempDir> scratch_;
    std::shared_ptr<Renderer> renderer_;
};

// A GoogleTest case name made from free text ("https://a.b/" → "3_https_a_b"): letters and digits
// kept, runs of anything else one underscore, the case's index first so names stay unique.
std::string caseName(const std::string& text, size_t index);

}  // namespace tl::test
