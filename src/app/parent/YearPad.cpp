/*
 * Turns taps on number keys into the input events the field's typeKey takes.
 */
#include "app/parent/YearPad.h"

#include <string>

#include "engine/core/InputRouter.h"
#include "engine/ui/InputField.h"

namespace tl {

void YearPad::press(int digit) {
    if (!field || digit < 0 || digit > 9) return;
    // Digit characters are consecutive, so '0' + 7 is '7'.
    field->typeKey(InputEvent{InputEvent::Kind::Text, {}, std::string(1, static_cast<char>('0' + digit))});
}

void YearPad::erase() {
    if (field) field->typeKey(InputEvent{InputEvent::Kind::Backspace, {}, {}});
}

}  // namespace tl
