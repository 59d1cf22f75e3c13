#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"

namespace tl {

class AudioSource;

// The persistent button sound, played on every "PopButton".
class AudioManager : public ComponentOf<AudioManager>, public SingleInstance<AudioManager> {
  public:
    AudioSource* audioPlayer = nullptr;

    void onCreate() override;
    void onStart() override;
    void OnplayPopButton(const BusMessage& message);
};

}  // namespace tl
