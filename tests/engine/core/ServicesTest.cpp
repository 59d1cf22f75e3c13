#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tl {
namespace {

// A service that says when it ends; the later ones use the earlier ones until they end.
template <int N>
struct Ending {
    explicit Ending(std::vector<int>& ended) : ended(ended) {}
    ~Ending() { ended.push_back(N); }
    std::vector<int>& ended;
};

// Services end newest first, whatever their types hash to, and a replaced one ends when replaced.
TEST(EngineServices, EndInTheReverseOrderOfTheirAdding) {
    std::vector<int> ended;
    {
        EngineOptions options;
        options.echoLog = false;
        Engine engine(options);
        engine.addService(std::make_shared<Ending<3>>(ended));
        engine.addService(std::make_shared<Ending<1>>(ended));
        engine.addService(std::make_shared<Ending<4>>(ended));
        engine.addService(std::make_shared<Ending<2>>(ended));
        engine.addService(std::make_shared<Ending<1>>(ended));  // replaces the first of its type
        EXPECT_EQ(ended, std::vector<int>{1});
        ended.clear();
    }
    EXPECT_EQ(ended, (std::vector<int>{1, 2, 4, 3}));
}

}  // namespace
}  // namespace tl
