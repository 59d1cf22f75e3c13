#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tl {

class Engine;
class SceneObject;

// A loaded scene: a set of root objects, built by a registered builder and unloaded as a whole.
class Scene {
  public:
    Scene(Engine& engine, std::string name, bool persistent = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool persistent() const { return persistent_; }
    // True once built and awakened; objects created before that awaken together.
    bool live() const { return live_; }
    Engine& engine() const { return *engine_; }

    SceneObject& create(const std::string& name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

    // Depth-first, parents before children, in creation order.
    void forEach(const std::function<void(SceneObject&)>& fn) const;
    SceneObject* findActive(const std::string& name) const;

  private:
    // Scene changes and re-parenting move roots between scenes.
    friend class SceneDirector;
    friend class SceneObject;
    void awaken();
    void unload();
    void adoptRoot(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> releaseRoot(SceneObject* root);

    Engine* engine_;
    std::string name_;
    bool persistent_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace tl
