#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "support/TestSupport.h"

namespace tl::test {

// Runs a one-off action inside the next frame, as a tap handler would.
class Host : public ComponentOf<Host> {
  public:
    std::function<void()> once;
    void onFrame() override {
        if (auto fn = std::exchange(once, nullptr)) fn();
    }
};

// A scene "S" with one object "Obj" carrying a Host, for routine and tween tests.
class HostSceneTest : public ::testing::Test {
  protected:
    HostSceneTest() {
        te.build([&](Scene& s) {
            obj = &s.create("Obj");
            host = &obj->add<Host>();
        });
    }
    TestEngine te;
    SceneObject* obj = nullptr;
    Host* host = nullptr;
};

}  // namespace tl::test
