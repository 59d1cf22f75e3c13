/*
 * Answers the right- and wrong-answer messages by loading the matching clip and playing it through
 * one static source. onStart() sets that source, and an object without an AudioSource leaves the
 * earlier one in place.
 */
#include "app/question/AudioFx.h"

#include "app/contracts/Messages.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace tl {

WeakRef<AudioSource> AudioFx::audioFx;
std::weak_ptr<const AudioClip> AudioFx::correctFx;
std::weak_ptr<const AudioClip> AudioFx::wrongFx;

void AudioFx::onStart() {
    if (auto* source = object().get<AudioSource>()) audioFx = WeakRef<AudioSource>(source);
    subscribe<&AudioFx::OnplayCorrectAudio>(msg::OnCorrect);
    subscribe<&AudioFx::OnplayWrongAudio>(msg::OnWrong);
}

void AudioFx::playEffect(const char* path, std::weak_ptr<const AudioClip>& slot) {
    AudioSystem* audio = engine().service<AudioSystem>();
    std::shared_ptr<const AudioClip> clip = audio ? audio->load(path) : nullptr;
    // The slot is a weak reference, so it does not keep the clip alive. Without an audio system it
    // is emptied and the source gets a null clip.
    slot = clip;
    if (AudioSource* source = audioFx.get()) {
        source->setClip(clip);
        source->play();
    }
}

void AudioFx::OnplayCorrectAudio(const BusMessage&) {
    playEffect("audio/fx/correct", correctFx);
}

void AudioFx::OnplayWrongAudio(const BusMessage&) {
    playEffect("audio/fx/wrong", wrongFx);
}

}  // namespace tl
