/*
 * Sets up an engine for in-process tests, drives it and reads back what it did. The constructor
 * turns the test's options into engine options and makes any scratch folders before the engine
 * that uses them exists. Input calls push events onto the engine's queue, and stepping frames
 * moves the game on. Results come from the trace held in memory and from the log: a test takes
 * mark(), acts, steps, then reads the events after that index.
 */
#include "support/TestSupport.h"

#include <cctype>
#include <fstream>

#include "engine/render/Renderer.h"
#include "support/BuildPaths.h"

namespace tl::test {

namespace fs = std::filesystem;

TestEngine::TestEngine(TestOptions options) {
    EngineOptions o;
    o.assets = builtAssets();
    if (!options.assets.empty()) {
        o.assets = options.assets;
    } else if (options.scratchAssets) {
        o.assets = scratch() / "assets";
        fs::create_directories(o.assets);
    }
    if (!options.dataDir.empty())
        o.dataDir = options.dataDir;
    else if (options.scratchData) {
        o.dataDir = scratch() / "data";
        fs::create_directories(o.dataDir);  // as the binary makes its data folder
    }
    if (options.fixedClock)
        o.clock = std::make_shared<FixedClock>(options.ticks);
    else
        o.clockStart = options.ticks;
    o.echoLog = false;
    engine = std::make_unique<Engine>(o);
    clock = engine->gameClock();
    // mark() and the event readers work on this in-memory trace.
    engine->trace().keepInMemory(true);
}

TestEngine::~TestEngine() {
    // The renderer draws the engine's scenes and the scratch folder may hold the engine's files:
    // each goes before what it uses.
    renderer_.reset();
    engine.reset();
    scratch_.reset();
}

const fs::path& TestEngine::scratch() {
    if (!scratch_) scratch_ = std::make_unique<TempDir>();
    return scratch_->path();
}

void TestEngine::writeAsset(const std::string& relativePath, const std::string& bytes) {
    const fs::path file = assetsDir() / relativePath;
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the folder is indexed again.
    std::ofstream(file, std::ios::binary) << bytes;
    reindexAssets();
}

void TestEngine::reindexAssets() {
    engine->assets().open(assetsDir());
}

void TestEngine::build(const std::function<void(Scene&)>& builder, const std::string& name) {
    engine->scenes().add(name, builder);
    engine->scenes().loadNow(name);
}

Renderer& TestEngine::renderer() {
    if (!renderer_) renderer_ = Renderer::createHeadless(*engine);
    return *renderer_;
}

void TestEngine::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine->step(dt);
}

void TestEngine::seconds(double s, double dt) {
    // The small allowance absorbs rounding: thirty steps of 1/30 may add up to just under 1, and
    // would otherwise cost a 31st frame. Whole frames are run, so 0.05 s at the default step takes
    // two. `dt` must move the engine's time forward, or the loop does not end.
    const double end = engine->time() + s - 1e-9;
    while (engine->time() < end) frames(1, dt);
}

void TestEngine::press(const Vec3& at) {
    engine->input().push({InputEvent::Kind::PointerDown, at, {}});
}

void TestEngine::move(const Vec3& at) {
    engine->input().push({InputEvent::Kind::PointerMove, at, {}});
}

void TestEngine::release(const Vec3& at) {
    engine->input().push({InputEvent::Kind::PointerUp, at, {}});
}

// Both events are queued before the one frame runs; press() and release() by themselves step
// nothing.
void TestEngine::tap(const Vec3& at) {
    press(at);
    release(at);
    frames(1);
}

void TestEngine::tap(const SceneObject& object) {
    tap(object.position());
}

void TestEngine::type(const std::string& text) {
    engine->input().push({InputEvent::Kind::Text, {}, text});
}

void TestEngine::key(InputEvent::Kind kind) {
    engine->input().push({kind, {}, {}});
}

size_t TestEngine::mark() const {
    return engine->trace().events().size();
}

int TestEngine::count(const std::string& event, const std::string& type) const {
    return static_cast<int>(eventsSince(0, event, type).size());
}

// Returns copies, so they stay valid as the trace grows. A `from` at or past the end gives an
// empty list, and an event lacking a field reads as "" there.
std::vector<nlohmann::json> TestEngine::eventsSince(size_t from, const std::string& event,
                                                    const std::string& type) const {
    std::vector<nlohmann::json> out;
    const auto& all = engine->trace().events();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].value("event", "") == event && (type.empty() || all[i].value("type", "") == type))
            out.push_back(all[i]);
    return out;
}

std::vector<std::string> TestEngine::publishedSince(size_t from) const {
    std::vector<std::string> out;
    for (const auto& e : eventsSince(from, "publish")) out.push_back(e.value("type", ""));
    return out;
}

std::vector<TestEngine::Played> TestEngine::playsSince(size_t from, const std::string& source) const {
    std::vector<Played> out;
    for (const auto& e : eventsSince(from, "audio"))
        if (e.value("source", "") == source && e.value("action", "") == "play")
            out.push_back({e["clip"].is_string() ? e["clip"].get<std::string>() : "", e.value("t", 0.0)});
    return out;
}

int TestEngine::logLines(const std::string& text) const {
    int n = 0;
    for (const auto& line : engine->log().lines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

std::string caseName(const std::string& text, size_t index) {
    // Starting with the index keeps `out` from being empty, so back() is valid below and the final
    // trim stops at a digit: "--" with index 2 gives "2".
    std::string out = std::to_string(index) + "_";
    // Unsigned, because isalnum is undefined for negative values, which bytes above 127 can be as
    // plain char.
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (out.back() != '_')
            out += '_';
    }
    while (out.back() == '_') out.pop_back();
    return out;
}

}  // namespace tl::test
