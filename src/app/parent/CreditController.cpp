/*
 * Turns a tap into a request to the parent gate and waits for the answer on the bus. The web site
 * opens only in the answer's handler, so a tap alone leads nowhere.
 */
#include "app/parent/CreditController.h"

#include "app/contracts/Messages.h"
#include "app/parent/ParentLinks.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/platform/LinkOpener.h"

namespace tl {

void CreditController::onEnable() {
    subscribe<&CreditController::OnParentGateReturn>(msg::ParentGateReturn);
}

void CreditController::creditEvent(int) {
    engine().bus().publish(this, msg::PopButton, 1);
    engine().bus().publish(this, msg::ParentGate, std::string("TBSITE"));
}

void CreditController::OnParentGateReturn(const BusMessage& message) {
    engine().log("fired PGreturn");
    // Answers for other destinations arrive on this same message. The request is upper case, the
    // answer lower case.
    if (message.asString() != "tbsite") return;
    engine().bus().publish(this, msg::PopButton, 1);
    const std::string site = ParentLinks::fromSettings(engine().service<Settings>()).webSite;
    if (!site.empty()) openLink(engine(), site);
}

}  // namespace tl
