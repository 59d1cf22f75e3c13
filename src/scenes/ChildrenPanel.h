#pragma once

namespace tl {

class Scene;
class SceneObject;
class ChildrenController;

// The grown-ups' list of children under `area` (the list, the editor with its letter keys, the
// removal's question) and its "Children" button on the settings panel; it opens through the
// parent gate and goes back to the settings panel when closed. `childButton` is the screen's
// picture of the child playing, or null.
ChildrenController& buildChildrenPanel(Scene& scene, SceneObject& area, SceneObject& settingsPanel,
                                       SceneObject* childButton);

}  // namespace tl
