#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class TextLabel;

// Shows the caption of the current question.
class QuestionManager : public ComponentOf<QuestionManager> {
  public:
    TextLabel* QuestionText = nullptr;  // set in the scene

    void onCreate() override;
    void OnSetQuestion(const BusMessage& message);
};

}  // namespace tl
