#pragma once

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/render/SpriteCache.h"
#include "scenes/AppSetup.h"
#include "scenes/Scenes.h"
#include "support/TestSupport.h"

namespace tl::test {

// The app's wiring on a test engine, as the binary wires it (`installApp`): settings, stores,
// sound without a device, links only recorded, HTTP, and the app's scenes. Only for the suites
// that link the scenes.
struct AppWiring {
    // Written into the scratch folder as the settings file; null: the assets' settings.json.
    nlohmann::json settings = nullptr;
    // Register the app's scenes too (else only its services, for a scene the test builds).
    bool scenes = true;
    // Pictures decoded coarsely, for tests that look at the flow rather than at the art.
    bool coarsePictures = false;
    // Sound on the device (in tests the dummy one), so clips are decoded for the mixer.
    bool audible = false;
    // The language to play in (as --lang), else English (no system language is asked in tests).
    std::string language = "en";
};

inline void wireApp(TestEngine& te, const AppWiring& wiring = {}) {
    AppSetup setup{.settingsFile = {}, .silent = !wiring.audible, .language = wiring.language};
    if (!wiring.settings.is_null()) {
        setup.settingsFile = te.scratch() / "settings.json";
        std::ofstream(setup.settingsFile) << wiring.settings.dump();
    }
    installServices(*te, setup);
    if (wiring.scenes) registerScenes(*te);
    if (wiring.coarsePictures) SpriteCache::install(*te).setSvgDensity(0.1f);
}

}  // namespace tl::test
