#pragma once

#include "engine/core/Component.h"
#include "engine/core/WeakRef.h"

namespace tl {

// The one background-music object, kept for the whole run; also sets the frame-rate target and
// applies the saved music switch. Its audio source (clip, looping) is scene content.
class MusicManager : public ComponentOf<MusicManager> {
  public:
    static constexpr int kFrameRate = 30;
    static constexpr const char* kObjectName = "MusicManager";
    // The saved switch: kOn or kOff, created on the first run.
    static constexpr const char* kSaveKey = "musicCheck";
    static constexpr int kOn = 1;
    static constexpr int kOff = 2;

    static WeakRef<MusicManager> _instance;
    // The registered instance; when there is none, the first one found in the loaded scenes.
    static MusicManager* instance(Engine& engine);

    void onCreate() override;
    void onStart() override;
};

}  // namespace tl
