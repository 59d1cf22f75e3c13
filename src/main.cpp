// Tapalong: parse the options, wire the engine and the app, run a window or a script.
#include <SDL.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameTimes.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/StartOrder.h"
#include "engine/render/Renderer.h"
#include "scenes/AppSetup.h"
#include "scenes/Scenes.h"

namespace {

// Returns `status` unchanged, so a caller can stop with `return fail(...)`. Status 2 goes with a
// script, folder, trace, child or scene that cannot be used, 1 with SDL, the renderer, the frame
// times or an exception.
int fail(int status, const std::string& why) {
    std::cerr << tl::appName().command << ": " << why << "\n";
    return status;
}

int runScript(tl::Engine& engine, const std::string& script) {
    std::ifstream file;
    if (script != "-") {
        // Asked before opening: on some platforms a folder opens as a stream without an error and
        // fails only when read.
        if (std::filesystem::is_directory(script)) return fail(2, "the script " + script + " is a folder");
        file.open(script);
        if (!file) return fail(2, "cannot read the script " + script);
    }
    return tl::ScriptRunner(engine, script == "-" ? std::cin : file, std::cout).run();
}

int run(const tl::CommandLine& cl) {
    // Declared before the engine and so destroyed after it, since locals go in reverse order.
    tl::StartOrder start(cl.headless ? tl::StartOrder::Run::Headless : tl::StartOrder::Run::Window);
    if (!start.ok()) return fail(1, "SDL could not start: " + start.error());
    const tl::EngineOptions eo = cl.engineOptions();
    if (!std::filesystem::is_directory(eo.assets))
        return fail(2, "no assets folder at " + eo.assets.string());
    std::error_code ec;
    std::filesystem::create_directories(eo.dataDir, ec);
    tl::Engine engine(eo);
    start.engineMade(engine);
    if (cl.trace && !engine.trace().openFile(*cl.trace))
        return fail(2, "cannot write the trace " + *cl.trace);
    std::string first = cl.scene.value_or(tl::firstScene());
    tl::StartOrder::Window started;  // the renderer, and the store when it opens ahead
    if (!cl.headless) {
        const std::vector<std::string> pictures = tl::firstScenePictures();
        // The pictures go along only when the run begins with the default first scene; another
        // scene gets null.
        started = start.openWindow(engine, cl.app.title, first == tl::firstScene() ? &pictures : nullptr);
        if (!started.renderer) return fail(1, std::string("no renderer: ") + SDL_GetError());
    }
    tl::installApp(engine, {.settingsFile = cl.settingsFile(eo),
                            .openLinks = !cl.headless,
                            .store = started.store,
                            .language = cl.lang});
    // Once the family is known: who is playing (or the child the command line names) comes first.
    if (std::string why; cl.child && !tl::playAsChild(engine, *cl.child, &why)) return fail(2, why);
    // Asked again now that the services are installed, but only when neither a child nor a scene
    // was named. A named child alone keeps the default from above.
    if (!cl.child && !cl.scene) first = tl::firstScene(engine);
    // `installApp` registers the scenes, so a name can be checked only after it.
    if (!engine.scenes().has(first)) return fail(2, "no scene named " + first);
    // With a window the `&&` stops at its first half. Headless, the renderer is made here and kept
    // in `started`, so it lives until `run` returns.
    if (cl.headless && !(started.renderer = tl::Renderer::createHeadless(engine)))
        return fail(1, std::string("no renderer: ") + SDL_GetError());
    engine.scenes().load(first);  // headless pictures are made only when drawn

    // For measuring real play: every frame's work time, written when the run ends.
    tl::FrameTimes frameTimes;
    const char* frameTimesFile = SDL_getenv("TAPALONG_FRAME_TIMES");
    if (frameTimesFile) engine.recordFrameTimes(&frameTimes);
    // Both the script and the window's loop end through here. The engine first drops its pointer
    // to the local `frameTimes`. A failed write then turns status 0 into 1, while a script's own
    // 3, say, stays 3.
    const auto finish = [&](int status) {
        engine.recordFrameTimes(nullptr);
        if (frameTimesFile && !frameTimes.write(frameTimesFile))
            return fail(status == 0 ? 1 : status,
                        std::string("cannot write the frame times ") + frameTimesFile);
        return status;
    };

    if (cl.script) return finish(runScript(engine, *cl.script));  // headless, or in the window
    tl::runFrames(engine);                                        // the window's, until it closes
    return finish(0);
}

}  // namespace

int main(int argc, char** argv) {
    const tl::ParsedCommandLine parsed = tl::CommandLine::parse(argc, argv, tl::appName());
    // Without options nothing runs: the message goes to stdout for status 0, otherwise to stderr.
    if (!parsed.options) {
        (parsed.exitStatus == 0 ? std::cout : std::cerr) << parsed.message;
        return parsed.exitStatus;
    }
    try {
        return run(*parsed.options);
    } catch (const std::exception& e) {
        return fail(1, std::string("stopped by an error: ") + e.what());
    }
}
