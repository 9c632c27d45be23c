// The orientation from the spin tables against the plain one-degree stepping, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "driver/scene.h"

namespace {

struct SpinOrientationTest : ::testing::Test {
    void SetUp() override {
        buildAngleTables(tables);
        initScene(*fast, nullptr);
        initScene(*stepped, nullptr);
    }
    // Both ways from the same start; the two orientations must have the same bits.
    void expectSame(int32_t x, int32_t y, int32_t z, const Mat3& start = kIdentity) {
        fast->object.orientation = start;
        stepped->object.orientation = start;
        buildSceneOrientation(*fast, tables, x, y, z);
        buildOrientation(tables, stepped->object, x, y, z);
        ASSERT_EQ(
            std::memcmp(&fast->object.orientation, &stepped->object.orientation, sizeof(Mat3)), 0)
            << x << "," << y << "," << z;
    }
    AngleTables tables;
    std::unique_ptr<Scene> fast = std::make_unique<Scene>();
    std::unique_ptr<Scene> stepped = std::make_unique<Scene>();
};

TEST_F(SpinOrientationTest, EveryCountOfEachAxisWithTheOthersAtRandom) {
    std::mt19937 gen(12);
    std::uniform_int_distribution<int32_t> any(0, 360);
    for (int32_t n = 0; n <= 360; ++n) {
        expectSame(n, any(gen), any(gen));
        expectSame(any(gen), n, any(gen));
        expectSame(any(gen), any(gen), n);
        expectSame(n, n, n);
    }
    for (const auto& [x, y, z] : {std::array{0, 0, 0},
                                  {360, 360, 360},
                                  {360, 0, 0},
                                  {0, 360, 0},
                                  {0, 0, 360},
                                  {0, 360, 360},
                                  {360, 0, 360},
                                  {360, 360, 0}})
        expectSame(x, y, z);
}

TEST_F(SpinOrientationTest, ManyRandomTriples) {
    std::mt19937 gen(1212);
    std::uniform_int_distribution<int32_t> any(0, 360);
    for (int i = 0; i < 3000; ++i) expectSame(any(gen), any(gen), any(gen));
}

// Outside the frame loop's contract the stepping loop decides: counts beyond 0..360 and an
// orientation that is not the identity on entry (negative zeros included).
TEST_F(SpinOrientationTest, OutOfRangeCountsAndOtherStartsStep) {
    expectSame(-5, 10, 20);
    expectSame(361, 10, 20);
    expectSame(10, 720, 3);
    expectSame(10, 3, 1000);
    expectSame(10, 20, 30, Mat3{{0.5f, 0, 0, 0, 1, 0, 0, 0, 1}});
    expectSame(10, 20, 30, Mat3{{1, -0.0f, 0, 0, 1, 0, 0, 0, 1}});
}

// Tables made from other angle tables are made again.
TEST_F(SpinOrientationTest, TablesFollowTheAngleTables) {
    expectSame(100, 200, 300);
    AngleTables other = tables;
    other.cosineTable[2100] = 0.9f;
    other.sineTable[2100] = 0.4f;
    fast->object.orientation = stepped->object.orientation = kIdentity;
    buildSceneOrientation(*fast, other, 100, 200, 300);
    buildOrientation(other, stepped->object, 100, 200, 300);
    EXPECT_EQ(std::memcmp(&fast->object.orientation, &stepped->object.orientation, sizeof(Mat3)),
              0);
    expectSame(100, 200, 300);
}

} // namespace
