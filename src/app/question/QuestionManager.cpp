#include "app/question/QuestionManager.h"

#include "app/contracts/Messages.h"
#include "engine/core/Engine.h"
#include "engine/render/TextLabel.h"

namespace tl {

void QuestionManager::onCreate() {
    engine().bus().subscribe(msg::OnSetQuestion, Handler::of<&QuestionManager::OnSetQuestion>(this), true);
}

void QuestionManager::onDisable() {
    engine().bus().unsubscribe(msg::OnSetQuestion, Handler::of<&QuestionManager::OnSetQuestion>(this), true);
}

void QuestionManager::OnSetQuestion(const BusMessage& message) {
    if (QuestionText) QuestionText->setText(message.asString());
}

}  // namespace tl
