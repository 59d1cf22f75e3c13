/*
 * Sends on-screen keys to the year field as ordinary input events, so the field handles them like
 * typing.
 */
#include "app/parent/YearPad.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/InputField.h"

namespace tl {

namespace {

void typeInto(Engine& engine, InputField& field, InputEvent e) {
    // Each key takes the focus again, in case it was lost since the last one.
    engine.input().setTextFocus(&field);
    field.onTextInput(e);
}

}  // namespace

void YearPad::press(int digit) {
    // Keeps '0' + digit within the characters '0' to '9'.
    if (!field || digit < 0 || digit > 9) return;
    typeInto(engine(), *field,
             InputEvent{InputEvent::Kind::Text, {}, std::string(1, static_cast<char>('0' + digit))});
}

void YearPad::erase() {
    if (field) typeInto(engine(), *field, InputEvent{InputEvent::Kind::Backspace, {}, {}});
}

}  // namespace tl
