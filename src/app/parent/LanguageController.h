#pragma once

#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;

// The grown-ups' language chooser: the settings panel's Language button asks the parent gate, an
// accepted year opens the list of languages (each by its own name), and a tap on one switches the
// whole game to it at once and keeps it as the family's choice. The scene is built again in the
// new language and opens on the settings panel, where the grown-up was.
class LanguageController : public ComponentOf<LanguageController> {
  public:
    static constexpr const char* kGateKey = "LANGUAGE";
    static constexpr const char* kGateWord = "language";

    SceneObject* settingsPanel = nullptr;
    SceneObject* languagePanel = nullptr;

    void onEnable() override;
    void onStart() override;

    void openTapped();
    void closeTapped();
    // The language of this row of kLanguages.
    void pick(int index);
    void OnParentGateReturn(const BusMessage& message);

  private:
    void pop();
};

}  // namespace tl
