#pragma once

namespace tl {

class Scene;
class SceneObject;
class ProgressController;

// The grown-ups' progress panel under `area`, and its "Progress" button on the settings panel;
// the panel opens through the parent gate and goes back to the settings panel when closed.
ProgressController& buildProgressPanel(Scene& scene, SceneObject& area, SceneObject& settingsPanel);

}  // namespace tl
