#pragma once

namespace tl {

class Scene;
class SceneObject;

// The grown-ups' language chooser under `area`, and its "Language" button on the settings panel;
// it opens through the parent gate and lists every language by its own name.
void buildLanguagePanel(Scene& scene, SceneObject& area, SceneObject& settingsPanel);

}  // namespace tl
