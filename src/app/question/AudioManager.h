#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/core/WeakRef.h"

namespace tl {

class AudioSource;

// The persistent button sound, played on every "PopButton".
class AudioManager : public ComponentOf<AudioManager> {
  public:
    static WeakRef<AudioManager> _instance;
    // The registered instance; when there is none, the first one found in the loaded scenes is
    // registered and kept across scene loads.
    static AudioManager* instance(Engine& engine);

    AudioSource* audioPlayer = nullptr;

    void onCreate() override;
    void onStart() override;
    void onDisable() override;
    void OnplayPopButton(const BusMessage& message);
};

}  // namespace tl
