#include "engine/platform/StartOrder.h"

#include "engine/audio/MixerLibrary.h"
#include "engine/base/CpuShare.h"
#include "engine/core/Engine.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/platform/EventPump.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

namespace {

bool beforeSdl(StartOrder::Run run) {
    // With less than a core's time, threads beside the frame only take its time (see CpuShare.h).
    cpu::keepToOneCoreUnderQuota();
    if (run == StartOrder::Run::Headless) ScriptRunner::installSignalHandlers();
    return true;
}

}  // namespace

StartOrder::StartOrder(Run run)
    : run_(run),
      before_(beforeSdl(run)),
      sdl_(run == Run::Headless ? SdlRuntime::Display::Headless : SdlRuntime::Display::Window) {}

void StartOrder::engineMade(Engine& engine) const {
    // After SDL's own start, which opens libraries too and would wait.
    if (before_ && sdl_.ok() && run_ == Run::Headless) MixerLibrary::preload(engine.workers());
}

StartOrder::Window StartOrder::openWindow(Engine& engine, const std::string& title,
                                          const std::vector<std::string>* firstPictures) {
    SpriteCache& sprites = SpriteCache::install(engine);
    Window window;
    // The first scene's pictures are made (or read) on worker threads for the window's size; those
    // it shows at once are read into memory too, so its first frame reads no file.
    const auto startAhead = [&] {
        if (firstPictures) {
            sprites.holdLaterUntilShown();
            sprites.showFirst(*firstPictures);
            sprites.startShownFirst();
        }
        window.store = StoreDatabase::openAhead(engine.workers(), engine.options().dataDir);
        MixerLibrary::preload(engine.workers());
    };
    const bool drewBefore = sprites.drewBefore();
    if (!drewBefore) {
        sprites.setSvgDensity(Renderer::newWindowPictureScale());
        startAhead();
    }
    window.renderer = Renderer::createWindow(engine, title);
    if (!window.renderer) return window;
    EventPump::install(engine);  // a script's window commands read their events through it
    if (drewBefore) startAhead();
    return window;
}

}  // namespace tl
