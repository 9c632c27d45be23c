/*
 * Checks the arithmetic under the scene: division that rounds down, the sine and cosine tables,
 * the rotations that read them and the 3x3 inverse. AngleTablesTest builds the tables afresh
 * before each test and RotationTest inherits that, so a rotation is compared with the very entries
 * it has to use. Floats are compared exactly; a tolerance appears only after a full turn, where
 * rounding adds up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math/angle_tables.h"
#include "math/floor_div.h"
#include "math/invert.h"

namespace {

// Rounded towards minus infinity on both sides of zero, also at the ends of the type.
TEST(FloorDivTest, RoundsDown) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // kMin / 3 truncates towards zero and 2^63 is not a multiple of 3, so the rounded-down
    // quotient is one lower. The exact divisions, such as -8 / 2 = -4, catch a correction made
    // without a remainder.
    const struct {
        int64_t a, b, quotient;
    } cases[] = {{7, 2, 3},   {-7, 2, -4},     {-8, 2, -4},
                 {0, 5, 0},   {-1, 5, -1},     {5, 5, 1},
                 {-5, 5, -1}, {kMin, 1, kMin}, {kMin, 3, kMin / 3 - 1}};
    for (const auto& c : cases) EXPECT_EQ(floorDiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    __extension__ typedef __int128 Wide;
    const Wide big = Wide{1} << 100;
    // The quotient lies just below -1, so it rounds down to -2, where plain division gives -1.
    EXPECT_TRUE(floorDiv(-big - 1, big) == -2);
    EXPECT_TRUE(floorDiv(big - 1, big) == 0);
}

class AngleTablesTest : public ::testing::Test {
  protected:
    void SetUp() override { buildAngleTables(tables); }
    AngleTables tables;
};

// k is an entry number, not an angle: entries are a hundredth of a degree apart, so 2100 is (2100
// - 2000) / 100 = 1 degree.
float sineAt(const AngleTables& t, int k) {
    return t.sineTable[static_cast<std::size_t>(k)];
}
float cosineAt(const AngleTables& t, int k) {
    return t.cosineTable[static_cast<std::size_t>(k)];
}

TEST_F(AngleTablesTest, EntriesAreTheFloatsNearestTheStatedValues) {
    struct Case {
        int entry;
        double sine, cosine;
    };
    const Case cases[] = {
        {2100, 0.017452406, 0.99984771}, // +1.00 degree, the scene's step
        {0, -0.34202015, 0.93969262},    // -20.00 degrees
        {3999, 0.34185612, 0.93975228},  // +19.99 degrees, the last entry
        {1999, -0.00017453292, 1.0},     {2001, 0.00017453292, 1.0}, {2000, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(sineAt(tables, c.entry), static_cast<float>(c.sine));
        EXPECT_EQ(cosineAt(tables, c.entry), static_cast<float>(c.cosine));
    }
}

TEST_F(AngleTablesTest, TablesAreOddAndEvenAboutZero) {
    // Entry 0 is left out: its mirror would be 4000, one past the last entry.
    for (int k = 1; k < kAngleZero; ++k) {
        ASSERT_EQ(sineAt(tables, kAngleZero - k), -sineAt(tables, kAngleZero + k)) << k;
        ASSERT_EQ(cosineAt(tables, kAngleZero - k), cosineAt(tables, kAngleZero + k)) << k;
    }
}

// The stored pi is 8.98e-11 below the true value; that moves the last bit of exactly four
// sine entries against tables built from the exact angle.
TEST_F(AngleTablesTest, StoredConstantsDifferFromExactAnglesInFourSineEntries) {
    std::vector<int> differing;
    for (int k = 0; k < kAngleEntries; ++k) {
        const double exact = M_PI * (k - kAngleZero) / 18000.0;
        if (sineAt(tables, k) != static_cast<float>(std::sin(exact))) differing.push_back(k);
        EXPECT_EQ(cosineAt(tables, k), static_cast<float>(std::cos(exact))) << k;
    }
    // Mirrored pairs, 100 with 3900 and 528 with 3472, as the odd symmetry of the sines requires.
    EXPECT_EQ(differing, (std::vector<int>{100, 528, 3472, 3900}));
}

class RotationTest : public AngleTablesTest {
  protected:
    float c() const { return cosineAt(tables, 2100); }
    float s() const { return sineAt(tables, 2100); }
};

TEST_F(RotationTest, OneDegreeFromIdentity) {
    // The locals hide the methods of the same name, so the calls need this->.
    const float c = this->c(), s = this->s();
    SceneObject x, y, z;
    rotateX(tables, x, 100);
    rotateY(tables, y, 100);
    rotateZ(tables, z, 100);
    EXPECT_EQ(x.orientation.m, (Mat3{{1, 0, 0, 0, c, s, 0, -s, c}}.m));
    EXPECT_EQ(y.orientation.m, (Mat3{{c, 0, -s, 0, 1, 0, s, 0, c}}.m));
    EXPECT_EQ(z.orientation.m, (Mat3{{c, s, 0, -s, c, 0, 0, 0, 1}}.m));
}

TEST_F(RotationTest, ZeroAngleAndOutOfRangeAnglesLeaveOrientationBitForBit) {
    SceneObject object;
    rotateX(tables, object, 100);
    rotateY(tables, object, 100);
    const Mat3 before = object.orientation;
    // Valid angles run from -2000 to 1999; -2001 and 2000 are the nearest ones outside. memcmp is
    // stricter than ==, which would accept 0.0 turned into -0.0.
    for (int32_t angle : {0, -2001, 2000, 1 << 30, INT32_MIN}) {
        rotateX(tables, object, angle);
        rotateY(tables, object, angle);
        rotateZ(tables, object, angle);
        EXPECT_EQ(std::memcmp(&before, &object.orientation, sizeof before), 0) << angle;
    }
}

TEST_F(RotationTest, TableEndsAreUsable) {
    SceneObject low, high;
    rotateZ(tables, low, -2000);
    rotateZ(tables, high, 1999);
    EXPECT_EQ(low.orientation.at(0, 0), cosineAt(tables, 0));
    EXPECT_EQ(high.orientation.at(0, 1), sineAt(tables, 3999));
}

TEST_F(RotationTest, FullTurnReturnsNearIdentity) {
    SceneObject object;
    for (int n = 0; n < 360; ++n) rotateX(tables, object, 100);
    const Mat3& o = object.orientation;
    EXPECT_EQ(o.at(0, 0), 1.0f);
    EXPECT_EQ(o.at(0, 1), 0.0f);
    EXPECT_EQ(o.at(0, 2), 0.0f);
    // Together with the lower bounds below, this pins the two turning diagonal entries between
    // 1.000004 and 1.000005.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(o.m[static_cast<std::size_t>(i)], kIdentity.m[static_cast<std::size_t>(i)],
                    5e-6);
    // c^2 + s^2 exceeds 1 slightly in floats, so the diagonal creeps above 1.
    EXPECT_GT(o.at(1, 1), 1.000004f);
    EXPECT_GT(o.at(2, 2), 1.000004f);
}

TEST(InvertTest, SceneMatrices) {
    struct Case {
        Mat3 source, inverse;
    };
    // 1/128, a power of two and so exact in a float, which is why the products can be compared
    // without a tolerance.
    const float q = 0.0078125f;
    const Case cases[] = {
        {{{128, 128, 0, 128, 0, 0, 1, 1, 1}}, {{0, q, 0, q, -q, 0, -q, 0, 1}}},
        {{{128, 0, 0, 128, 128, 0, 1, 1, 1}}, {{q, 0, 0, -q, q, 0, 0, -q, 1}}},
    };
    for (const Case& c : cases) {
        Mat3 result;
        invert3x3(c.source, result);
        EXPECT_EQ(result.m, c.inverse.m);
        // Source times result is the identity exactly.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                double sum = 0;
                for (int k = 0; k < 3; ++k) sum += double{c.source.at(r, k)} * result.at(k, col);
                EXPECT_EQ(sum, r == col ? 1.0 : 0.0);
            }
    }
}

TEST(InvertTest, SingularSourceGivesNonFiniteResults) {
    Mat3 result;
    // All rows are multiples of 1,1,1, so the determinant and every 2x2 minor are zero. A caller
    // can recognise such a source by the infinities or NaNs in the result.
    invert3x3(Mat3{{1, 1, 1, 2, 2, 2, 1, 1, 1}}, result);
    for (float v : result.m) EXPECT_FALSE(std::isfinite(v));
}

} // namespace
