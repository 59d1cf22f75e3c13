/*
 * Sends taps on the letter keys to the name field as input events, lowering capitals inside a
 * word.
 */
#include "app/family/LetterPad.h"

#include "engine/core/InputRouter.h"
#include "engine/ui/InputField.h"

namespace tl {

void LetterPad::press(const std::string& key) {
    if (!field || key.empty()) return;
    std::string text = key;
    const std::string& typed = field->text();
    // Looks only at the last character: "E" after "Ann" is typed as "e", but after "Ann-" it stays
    // "E".
    const bool startsWord = typed.empty() || typed.back() == ' ' || typed.back() == '-';
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z' && !startsWord)
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    field->typeKey(InputEvent{InputEvent::Kind::Text, {}, text});
}

void LetterPad::erase() {
    if (field) field->typeKey(InputEvent{InputEvent::Kind::Backspace, {}, {}});
}

}  // namespace tl
