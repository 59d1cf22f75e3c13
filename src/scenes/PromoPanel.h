#pragma once

namespace tl {

class Scene;

// The maker's other apps on the level screen: a quiet corner button shown once the panel is
// ready, and the panel "CrossPromoCanvas" with the featured app and twelve tiles. Nothing is
// built when the settings give no feed address.
void buildPromoPanel(Scene& scene);

}  // namespace tl
