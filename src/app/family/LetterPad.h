#pragma once

#include <string>

#include "engine/core/Component.h"

namespace tl {

class InputField;

// The on-screen letter keys of a name field: a finger types into the field exactly as a keyboard
// does (its own length limit), and the field keeps the focus, so a physical keyboard goes on
// typing there too. A name's first letter, and each after a space, comes out a capital.
class LetterPad : public ComponentOf<LetterPad> {
  public:
    InputField* field = nullptr;
    // Types one key's text: a capital letter "A" to "Z", or any other text as it is (" ", "-").
    void press(const std::string& key);
    // Takes back the last character.
    void erase();
};

}  // namespace tl
