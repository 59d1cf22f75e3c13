#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class Animator;
class QuestionAudioManager;

// Says the current question again for a child who missed it: at once when the mascot or the
// caption is tapped, and by itself after a quiet wait (once after `firstWait`, once more after a
// further `secondWait`, then no more until the child taps). Never over the answer's feedback, the
// reward, a scene change or the picture asking to turn an upright screen (nobody is looking at the
// game then): when the screen is turned back the question is said again at once. While it is said
// again the mascot (`listener`) listens. Only the voice repeats: nothing is published and the
// score stays.
class QuestionRepeater : public ComponentOf<QuestionRepeater> {
  public:
    QuestionAudioManager* voice = nullptr;  // whose question is said again
    Animator* listener = nullptr;           // plays "Listen" while it is said again
    float firstWait = 8.0f;                 // seconds of quiet before the first repeat
    float secondWait = 15.0f;               // and before the second
    float feedbackSeconds = 1.5f;           // a wrong tap's reaction, counted from the tap

    // Bound to the mascot and the caption bar.
    void repeatQuestion();

    void onEnable() override;
    void onFrame() override;
    void remap(const CloneMap& map) override;

    void OnQuestion(const BusMessage& message);
    void OnWrong(const BusMessage& message);
    void OnCorrect(const BusMessage& message);

  private:
    // Feedback, the reward or a scene change under way, the screen upright, or the voice still
    // speaking.
    bool busy() const;
    bool upright() const;
    void sayAgain(const char* why);

    bool asking_ = false;    // a question is open: set when it is asked, cleared by a right answer
    int repeats_ = 0;        // repeats made by waiting since the child last tapped
    float quiet_ = 0.0f;     // seconds of quiet since the question, the last repeat or tap
    double wrongAt_ = -1e9;  // game time of the last wrong tap
    bool wasUpright_ = false;
};

}  // namespace tl
