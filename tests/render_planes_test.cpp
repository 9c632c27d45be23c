#include <gtest/gtest.h>

#include <limits>

#include "driver/scene.h"
#include "math/invert.h"
#include "render/planes.h"

namespace {

struct FirstFrame : ::testing::Test {
    void SetUp() override {
        AngleTables tables;
        buildAngleTables(tables);
        Texture texture{};
        initScene(scene, texture.data());
        buildOrientation(tables, scene.object, 0, 0, 0);
        transformCorners(scene);
    }
    TexturePlanes planes(const FaceArray& x, const FaceArray& y, const FaceArray& z,
                         const Mat3& texCoords) {
        Mat3 inverse;
        invert3x3(texCoords, inverse);
        return setupTexturePlanes(faceVertexMatrix(x, y, z), inverse);
    }
    Scene scene;
};

// texToView is (-2.1875, 0, 140), (0, -2.1875, 140), (0, 0, 490); every coefficient is exact.
TEST_F(FirstFrame, PlaneCoefficients) {
    const TexturePlanes p = planes(scene.frontX, scene.frontY, scene.frontZ, frontTexCoords);
    const int32_t perX = -274400;  // -2.1875 * 490 * 256
    const int32_t base = 15680000; // (2.1875 * 140) * 200 * 256
    EXPECT_EQ(p.uNumPlane.perX, perX);
    EXPECT_EQ(p.uNumPlane.perY, 0);
    EXPECT_EQ(p.uNumPlane.base, base);
    EXPECT_EQ(p.vNumPlane.perX, 0);
    EXPECT_EQ(p.vNumPlane.perY, perX);
    EXPECT_EQ(p.vNumPlane.base, base);
    EXPECT_EQ(p.denomPlane.perX, 0);
    EXPECT_EQ(p.denomPlane.perY, 0);
    EXPECT_EQ(p.denomPlane.base, 245000); // 2.1875^2 * 200 * 256
    // uTrendBase = 0 * (base >> 8) - (perX >> 8) * (245000 >> 4); the shift is arithmetic:
    // -274400 >> 8 is -1072, where a division would give -1071.
    EXPECT_EQ(p.uTrendSlope, 0);
    EXPECT_EQ(p.uTrendBase, 1072 * 15312);
    EXPECT_EQ(p.vTrendSlope, 0);
    EXPECT_EQ(p.vTrendBase, 0);

    // u / v at the first and the last pixel: 0.16 / 0.72 and 127.84 / 128.4.
    EXPECT_EQ(planeValue(p.uNumPlane, 103, 43), 39200);
    EXPECT_EQ(planeValue(p.vNumPlane, 103, 43), 176400);
    EXPECT_EQ(planeValue(p.uNumPlane, 217, 157), 31320800);
    EXPECT_EQ(planeValue(p.vNumPlane, 217, 157), 31458000);
    EXPECT_EQ(planeValue(p.denomPlane, 217, 157), 245000);

    // The back face places the texture identically.
    const TexturePlanes b = planes(scene.backX, scene.backY, scene.backZ, backTexCoords);
    EXPECT_EQ(b.uNumPlane.perX, perX);
    EXPECT_EQ(b.vNumPlane.perY, perX);
    EXPECT_EQ(b.uNumPlane.base, base);
    EXPECT_EQ(b.vNumPlane.base, base);
    EXPECT_EQ(b.denomPlane.base, 245000);
    EXPECT_EQ(b.uTrendBase, p.uTrendBase);
}

// With the identity as texture inverse, texToView is the vertex matrix itself; a diagonal one
// has the adjugate diag(bc, ac, ab).
TEST(PlanesTest, TruncationTowardZero) {
    const Mat3 identity = kIdentity;
    // b * c = -0.5 * 63/1024; times 256 that is -7.875, which truncates to -7.
    const TexturePlanes p =
        setupTexturePlanes(Mat3{{2, 0, 0, 0, -0.5f, 0, 0, 0, 0.0615234375f}}, identity);
    EXPECT_EQ(p.uNumPlane.perX, -7);
    EXPECT_EQ(p.vNumPlane.perY, 31);      // a * c * 256 = 31.5
    EXPECT_EQ(p.denomPlane.base, -51200); // a * b * 200 * 256
}

// NaN gives 0 and values past the 32-bit range saturate.
TEST(PlanesTest, DegenerateMatricesSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TexturePlanes n =
        setupTexturePlanes(Mat3{{nan, nan, nan, nan, nan, nan, nan, nan, nan}}, kIdentity);
    EXPECT_EQ(n.uNumPlane.perX, 0);
    EXPECT_EQ(n.denomPlane.base, 0);
    const TexturePlanes big =
        setupTexturePlanes(Mat3{{1e30f, 0, 0, 0, 1e30f, 0, 0, 0, -1e30f}}, kIdentity);
    EXPECT_EQ(big.denomPlane.base, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(big.uNumPlane.perX, std::numeric_limits<int32_t>::min());
}

// Carrying the row values down row by row equals evaluating them at each row, also when the
// 32-bit values wrap around.
TEST(PlanesTest, RowValuesCarryExactly) {
    TexturePlanes p;
    p.uNumPlane = {123457, -98765, 2000000001};
    p.vNumPlane = {-7, 2147483647, -2147483647};
    p.denomPlane = {5, -3, 999};
    p.uTrendSlope = -17;
    p.uTrendBase = 2147480000;
    p.vTrendSlope = 99999999;
    p.vTrendBase = -5;
    RowValues carried = rowValuesAt(p, 0);
    for (int32_t y = 0; y < 200; ++y) {
        const RowValues direct = rowValuesAt(p, y);
        EXPECT_EQ(carried.uNumRow, direct.uNumRow) << y;
        EXPECT_EQ(carried.vNumRow, direct.vNumRow) << y;
        EXPECT_EQ(carried.denomRow, direct.denomRow) << y;
        EXPECT_EQ(carried.uTrend, direct.uTrend) << y;
        EXPECT_EQ(carried.vTrend, direct.vTrend) << y;
        advanceRow(carried, p);
    }
    // The row is taken at its centre: perY >> 1 is the floor of half (-3 >> 1 = -2).
    EXPECT_EQ(planeValue(p.denomPlane, 160, 100), 999 + 2);
}

} // namespace
