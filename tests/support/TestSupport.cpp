#include "support/TestSupport.h"

#include <cctype>

namespace tl::test {

TestEngine::TestEngine(int64_t ticks, std::filesystem::path dataDir) {
    EngineOptions o;
    o.dataDir = std::move(dataDir);
    o.assets = TAPALONG_ASSETS_DIR;
    o.clockStart = ticks;
    o.echoLog = false;
    engine = std::make_unique<Engine>(o);
    clock = engine->gameClock();
    engine->trace().keepInMemory(true);
}

void TestEngine::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine->step(dt);
}

void TestEngine::seconds(double s, double dt) {
    const double end = engine->time() + s - 1e-9;
    while (engine->time() < end) frames(1, dt);
}

int TestEngine::count(const std::string& event, const std::string& type) const {
    int n = 0;
    for (const auto& e : engine->trace().events())
        if (e.value("event", "") == event && (type.empty() || e.value("type", "") == type)) ++n;
    return n;
}

std::string caseName(const std::string& text, size_t index) {
    std::string out = std::to_string(index) + "_";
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
