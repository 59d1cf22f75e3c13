/*
 * Copies the text of each OnSetQuestion bus message into the scene's caption label.
 */
#include "app/question/QuestionManager.h"

#include "app/contracts/Messages.h"
#include "engine/core/Engine.h"
#include "engine/ui/TextLabel.h"

namespace tl {

void QuestionManager::onCreate() {
    subscribe<&QuestionManager::OnSetQuestion>(msg::OnSetQuestion);
}

void QuestionManager::OnSetQuestion(const BusMessage& message) {
    // With no label set, the message is dropped, not kept.
    if (QuestionText) QuestionText->setText(message.asString());
}

}  // namespace tl
