#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"

namespace tl {

// The one background-music object, kept for the whole run; also sets the frame-rate target and
// applies the saved music switch. Its audio source (clip, looping) is scene content.
class MusicManager : public ComponentOf<MusicManager>, public SingleInstance<MusicManager> {
  public:
    static constexpr int kFrameRate = 30;
    static constexpr const char* kObjectName = "MusicManager";
    // The saved switch: kOn or kOff, created on the first run.
    static constexpr const char* kSaveKey = "musicCheck";
    static constexpr int kOn = 1;
    static constexpr int kOff = 2;

    void onCreate() override;
    void onStart() override;
    // The music's loudness, 0 to 1: the game scene turns it down under the spoken questions and
    // the level screen back up.
    void setVolume(float volume);
};

}  // namespace tl
