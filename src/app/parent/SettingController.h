#pragma once

#include <string>
#include <string_view>

#include "app/parent/ParentLinks.h"
#include "engine/bus/BusMessage.h"
#include "engine/core/Component.h"

namespace tl {

class SceneObject;
class TextLabel;

// The grown-ups' settings: opens and closes the settings and credits panels, switches the music,
// shows the version, and turns the link buttons into parent-gate requests; once the gate
// approves, it opens the matching page or mail. It sits on the panel whose links it opens, so
// exactly one component answers each approval.
class SettingController : public ComponentOf<SettingController> {
  public:
    SceneObject* settingObj = nullptr;
    SceneObject* creditObj = nullptr;
    std::string titleApp;
    std::string GplayBundleId;
    SceneObject* musicManager = nullptr;
    SceneObject* musicText = nullptr;
    TextLabel* vecText = nullptr;
    ParentLinks links;

    void onEnable() override;
    void onStart() override;

    void BtnTapped(const std::string& btnName);
    void OnParentGateReturn(const BusMessage& message);

    // The address an approved action word opens; empty for an unknown word.
    std::string linkFor(const std::string& word) const;
    std::string feedbackMail() const;
    // Query-value escaping with every space written "%20", as mail programs expect.
    static std::string MyEscapeURL(std::string_view url);

  private:
    void toggleMusic();
    void setMusicLabel(const std::string& text);
};

}  // namespace tl
