#pragma once

#include <array>
#include <future>
#include <memory>
#include <string>

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class AudioSource;
class AudioClip;
using ClipRef = std::shared_ptr<const AudioClip>;

// Speaks each question from short clips played one after another, and a random praise or
// encouragement phrase after each answer.
class QuestionAudioManager : public ComponentOf<QuestionAudioManager> {
  public:
    static constexpr int kPhrases = 7;

    AudioSource* audioPlayer = nullptr;
    ClipRef questionPart1, questionPart2, questionPart3, questionPart4, questionPart5;

    void onCreate() override;

    void OnPlayQuestion(const BusMessage& message);
    void OnNegativeAudio(const BusMessage& message);
    void OnPositiveAudio(const BusMessage& message);
    // Nothing in the app publishes "FlashCard" or "OnSingleAudio" (see Messages.h).
    void OnFlashCardGame(const BusMessage& message);
    void OnSingleAudio(const BusMessage& message);
    Routine playQuestion();

    // Says the current question again: a new run of playQuestion over the parts as they are.
    // False when no question has been asked yet.
    bool repeatQuestion();
    // Whether the voice is still saying something (a question, praise or encouragement).
    bool speaking() const;

  private:
    ClipRef load(const std::string& path) const;
    void playClip(const ClipRef& clip);
    void playRandomPhrase(const std::string& prefix);
    const ClipRef& part(int k) const;
    Routine sayWhenDecoded();

    long clipsAsked_ = 0;                   // clips given to the voice or waited for so far
    std::shared_future<ClipRef> decoding_;  // the phrase waited for, if any
};

}  // namespace tl
