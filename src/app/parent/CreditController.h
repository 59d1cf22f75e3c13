#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

// The credits panel's link to the maker's web site, behind the parent gate. It sits on the
// credits panel, so it answers only while the credits are shown.
class CreditController : public ComponentOf<CreditController> {
  public:
    void onEnable() override;

    void creditEvent(int numTapped);
    void OnParentGateReturn(const BusMessage& message);
};

}  // namespace tl
