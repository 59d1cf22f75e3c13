#pragma once

#include "engine/core/Component.h"
#include "engine/core/WeakRef.h"

namespace tl {

// Keeps the chosen level for the whole run, on the persistent object "MainAppManager".
class MainAppManager : public ComponentOf<MainAppManager> {
public:
    static WeakRef<MainAppManager> _instance;
    static MainAppManager* Instance() { return _instance.get(); }

    int levelNumber = 0;

    int getLevel() const { return levelNumber; }
    void setLevel(int num) { levelNumber = num; }

    void onCreate() override;
};

}  // namespace tl
