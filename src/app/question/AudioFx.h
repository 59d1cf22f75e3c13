#pragma once

#include <memory>

#include "engine/base/WeakRef.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class AudioSource;
class AudioClip;

// Plays the right- and wrong-answer effects.
class AudioFx : public ComponentOf<AudioFx> {
  public:
    // Shared by every AudioFx: the last one to start wins.
    static WeakRef<AudioSource> audioFx;
    static std::weak_ptr<const AudioClip> correctFx;
    static std::weak_ptr<const AudioClip> wrongFx;

    void onStart() override;
    void OnplayCorrectAudio(const BusMessage& message);
    void OnplayWrongAudio(const BusMessage& message);

  private:
    void playEffect(const char* path, std::weak_ptr<const AudioClip>& slot);
};

}  // namespace tl
