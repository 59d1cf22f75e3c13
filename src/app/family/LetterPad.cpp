#include "app/family/LetterPad.h"

#include "engine/core/Engine.h"
#include "engine/render/InputField.h"

namespace tl {

namespace {

void typeInto(Engine& engine, InputField& field, InputEvent e) {
    engine.input().setTextFocus(&field);
    field.onTextInput(e);
}

}  // namespace

void LetterPad::press(const std::string& key) {
    if (!field || key.empty()) return;
    std::string text = key;
    const std::string& typed = field->text();
    const bool startsWord = typed.empty() || typed.back() == ' ' || typed.back() == '-';
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z' && !startsWord)
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    typeInto(engine(), *field, InputEvent{InputEvent::Kind::Text, {}, text});
}

void LetterPad::erase() {
    if (field) typeInto(engine(), *field, InputEvent{InputEvent::Kind::Backspace, {}, {}});
}

}  // namespace tl
