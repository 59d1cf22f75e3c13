// Tapalong: parse the options, wire the engine and the app, run a window or a script.
#include <SDL.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/audio/MixerLibrary.h"
#include "engine/base/CpuShare.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/FrameTimes.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/SdlRuntime.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/store/StoreDatabase.h"
#include "scenes/AppSetup.h"
#include "scenes/Scenes.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/WebPage.h"
#endif

namespace {

int fail(int status, const std::string& why) {
    std::cerr << "tapalong: " << why << "\n";
    return status;
}

int runScript(tl::Engine& engine, const std::string& script) {
    std::ifstream file;
    if (script != "-") {
        if (std::filesystem::is_directory(script)) return fail(2, "the script " + script + " is a folder");
        file.open(script);
        if (!file) return fail(2, "cannot read the script " + script);
    }
    return tl::ScriptRunner(engine, script == "-" ? std::cin : file, std::cout).run();
}

int run(const tl::CommandLine& cl) {
    if (cl.headless) tl::ScriptRunner::installSignalHandlers();  // before SDL's, which then stay out
    tl::SdlRuntime sdl(cl.headless ? tl::SdlRuntime::Display::Headless : tl::SdlRuntime::Display::Window);
    if (!sdl.ok()) return fail(1, "SDL could not start: " + sdl.error());
    // SDL_mixer is opened on a thread of its own beside the rest of the start, before the sound
    // needs it: after SDL's own start (and a window's), which open libraries too and would wait.
    if (cl.headless) tl::MixerLibrary::preload();
    const tl::EngineOptions eo = cl.engineOptions();
    if (!std::filesystem::is_directory(eo.assets))
        return fail(2, "no assets folder at " + eo.assets.string());
    std::error_code ec;
    std::filesystem::create_directories(eo.dataDir, ec);

    tl::Engine engine(eo);
    if (cl.trace && !engine.trace().openFile(*cl.trace))
        return fail(2, "cannot write the trace " + *cl.trace);
    std::string first = cl.scene.value_or(tl::firstScene());
    const auto installApp = [&](std::shared_future<std::shared_ptr<tl::StoreDatabase>> store = {}) {
        tl::installApp(engine, {.settingsFile = cl.settingsFile(eo),
                                .openLinks = !cl.headless,
                                .store = std::move(store),
                                .language = cl.lang});
    };
    // Once the family is known: who is playing (or the child the command line names) comes first.
    const auto chooseChild = [&]() -> std::optional<std::string> {
        if (cl.child) {
            std::string why;
            if (!tl::playAsChild(engine, *cl.child, &why)) return why;
            return std::nullopt;
        }
        if (!cl.scene) first = tl::firstScene(engine);
        return std::nullopt;
    };
    std::shared_ptr<tl::Renderer> renderer;
    if (cl.headless) {
        installApp();
        if (const auto why = chooseChild()) return fail(2, *why);
        if (!engine.scenes().has(first)) return fail(2, "no scene named " + first);
        renderer = tl::Renderer::createHeadless(engine);
        if (!renderer) return fail(1, std::string("no renderer: ") + SDL_GetError());
        engine.scenes().load(first);  // headless pictures are made only when drawn
    } else {
        tl::SpriteCache& sprites = tl::SpriteCache::install(engine);
        // The first scene's pictures are made (or read) on worker threads for the window's size;
        // those it shows at once are read into memory too, so its first frame reads no file. They
        // start before the app is set up, and its other pictures wait until that frame is shown.
        // The store opens on a thread of its own beside them.
        std::shared_future<std::shared_ptr<tl::StoreDatabase>> store;
        const auto startAhead = [&] {
            if (first == tl::firstScene()) {
                sprites.holdLaterUntilShown();
                sprites.showFirst(tl::firstScenePictures());
                sprites.startShownFirst();
            }
            store = tl::StoreDatabase::openAhead(eo.dataDir);
        };
        // Where the game ran before, its pictures wait in the disk cache: the window opens first,
        // while the process still has one thread. (Xlib's input method reads its compose table a
        // character at a time, and once there are threads every read takes a lock: several ms.)
        // SDL_mixer's libraries load after it (the window would wait for the loader).
        // On a first run the pictures must be rasterised: that starts first and goes on while the
        // window opens, and the mixer's load after it (while the loader works no thread can start:
        // the workers' start waited milliseconds for it).
        const bool drewBefore = sprites.drewBefore();
        if (!drewBefore) {
            sprites.setSvgDensity(tl::Renderer::newWindowPictureScale());
            startAhead();
            tl::MixerLibrary::preload();
        }
        if (!(renderer = tl::Renderer::createWindow(engine, "Tapalong")))
            return fail(1, std::string("no renderer: ") + SDL_GetError());
        tl::EventPump::install(engine);  // a script's window commands read their events through it
        if (drewBefore) {
            startAhead();
            tl::MixerLibrary::preload();
        }
        installApp(store);
        if (const auto why = chooseChild()) return fail(2, *why);
        if (!engine.scenes().has(first)) return fail(2, "no scene named " + first);
        engine.scenes().load(first);
    }

    // For measuring real play: every frame's work time, written when the run ends.
    tl::FrameTimes frameTimes;
    const char* frameTimesFile = SDL_getenv("TAPALONG_FRAME_TIMES");
    if (frameTimesFile) engine.recordFrameTimes(&frameTimes);
    const auto finish = [&](int status) {
        engine.recordFrameTimes(nullptr);
        if (frameTimesFile && !frameTimes.write(frameTimesFile))
            return fail(status == 0 ? 1 : status,
                        std::string("cannot write the frame times ") + frameTimesFile);
        return status;
    };

    if (cl.script)
        return finish(runScript(engine, *cl.script));  // headless, or a window driven by the script
    tl::FrameLoop loop(engine, [](tl::Engine& e) { return tl::pumpEvents(e); });
#ifdef __EMSCRIPTEN__
    tl::web::runMainLoop(engine, loop);  // the browser calls every frame; never returns
#else
    loop.run();
#endif
    return finish(0);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: with less than a core's time, threads beside the frame only take
    // its time (see CpuShare.h).
    tl::cpu::keepToOneCoreUnderQuota();
    const tl::ParsedCommandLine parsed = tl::CommandLine::parse(argc, argv);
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
