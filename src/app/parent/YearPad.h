#pragma once

#include "engine/core/Component.h"

namespace tl {

class InputField;

// The gate's number keys: a finger types into the year field exactly as a keyboard does (the
// field's own length limit, the same text for the gate to judge), and the field keeps the focus,
// so a physical keyboard goes on typing there too.
class YearPad : public ComponentOf<YearPad> {
  public:
    InputField* field = nullptr;

    // Types the digit 0 to 9.
    void press(int digit);
    // Takes back the last character.
    void erase();
};

}  // namespace tl
