#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace tl::test {

// An engine on the build's assets with a clock that starts at `ticks` and follows game time, the
// trace kept in memory and the log quiet.
struct TestEngine {
    std::unique_ptr<Engine> engine;
    GameTimeClock* clock = nullptr;  // the engine's; tests may move it on to reseed

    // An empty dataDir keeps the stores in memory.
    explicit TestEngine(int64_t ticks = 638000000000000000LL, std::filesystem::path dataDir = {});
    Engine* operator->() { return engine.get(); }
    Engine& operator*() { return *engine; }

    void frames(int n, double dt = 1.0 / 30.0);
    void seconds(double s, double dt = 1.0 / 30.0);
    // Number of trace events of a kind, optionally with a given "type" field.
    int count(const std::string& event, const std::string& type = "") const;
};

// A GoogleTest case name made from free text ("https://a.b/" → "3_https_a_b"): letters and digits
// kept, runs of anything else one underscore, the case's index first so names stay unique.
std::string caseName(const std::string& text, size_t index);

}  // namespace tl::test
