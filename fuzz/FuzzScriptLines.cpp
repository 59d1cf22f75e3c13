// Script lines as a test or a person might write them, however malformed: the runner must
// either carry a line out or refuse it with a ScriptError, never crash or misbehave.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"

namespace {

tl::Engine& engine() {
    static tl::Engine* e = [] {
        tl::EngineOptions o;
        o.echoLog = false;
        auto* engine = new tl::Engine(o);
        engine->scenes().add("Fuzz", [](tl::Scene& s) {
            for (const char* name : {"A", "B", "B"}) {
                tl::SceneObject& o = s.create(name);
                auto& sr = o.add<tl::SpriteRenderer>(
                    std::make_shared<const tl::Sprite>(tl::Sprite{name, nullptr, 0, 0}));
                sr.width = 2;
                sr.height = 1;
                o.add<tl::Button>();
                s.create("Child", &o);
            }
        });
        engine->scenes().loadNow("Fuzz");
        return engine;
    }();
    return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::ostringstream out;
    tl::ScriptRunner runner(engine(), in, out);
    // Long runs are valid lines; each input may step only a few frames in all.
    runner.setFrameBudget(64);
    for (std::string line; !runner.finished() && std::getline(in, line);) {
        // Nothing is written from here: the file-writing commands are left to the tests.
        if (line.find("screenshot") != std::string::npos || line.find("dump") != std::string::npos) continue;
        try {
            runner.execute(line);
        } catch (const tl::ScriptError&) {
        }
    }
    return 0;
}
