/*
 * Puts the app's font and services on an engine, then registers its scenes. What differs between
 * runs arrives in one AppSetup: the settings file, the store, the language, and whether sound and
 * links are real. Other code then reaches a service through the engine, as the level screen asks
 * it for `Children`.
 */
#include "scenes/AppSetup.h"

#include "app/family/Children.h"
#include "app/progress/HistoryStore.h"
#include "app/words/Languages.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/LinkOpener.h"
#include "engine/render/FontCache.h"
#include "engine/store/StoreDatabase.h"
#include "scenes/Scenes.h"

namespace tl {

namespace {
// Andika draws letters the way a child learns to write them (a single-storey "a", a plain "l").
constexpr const char* kFont = "fonts/Andika-Regular";
}  // namespace

AppName appName() {
    return {.title = "Tapalong", .command = "tapalong"};
}

void installServices(Engine& engine, const AppSetup& setup) {
    setTextFont(engine, kFont);
    auto settings = std::make_shared<Settings>();
    const auto file =
        setup.settingsFile.empty() ? engine.options().assets / "settings.json" : setup.settingsFile;
    // Without readable settings the app plays on with its defaults.
    if (std::string error; !settings->load(file, &error)) engine.warn("Settings: " + error);
    // Reached after a failed load too, so the engine has a Settings service either way.
    engine.addService(settings);

    // `setup.store` is empty unless the caller began opening the store ahead, as `run` may for a
    // window.
    StoreDatabase::install(engine, setup.store);
    HistoryStore::install(engine);
    Languages::use(engine, Languages::atStart(engine, setup.language));
    Children::install(engine);
    engine.addService(setup.silent ? AudioSystem::openSilent(engine) : AudioSystem::open(engine));
    engine.addService(std::make_shared<LinkOpener>(
        engine, setup.openLinks ? LinkOpener::Mode::Open : LinkOpener::Mode::RecordOnly));
    HttpClient::install(engine);
}

void installApp(Engine& engine, const AppSetup& setup) {
    installServices(engine, setup);
    registerScenes(engine);
}

}  // namespace tl
