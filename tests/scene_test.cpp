/*
 * Pins the integer corner coordinates and orientation matrices that the scene code produces. Each
 * test gets a fresh fixture whose angle tables and scene are set up first; transform then builds
 * an orientation from three whole-degree angles and runs the corners through it. Vertex results
 * are compared exactly, while the orientation is also held against a floating-point product within
 * a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "driver/scene.h"

namespace {

struct Vertex {
    int32_t x, y, z;
    // EXPECT_EQ on vectors of vertices needs this equality.
    bool operator==(const Vertex&) const = default;
};

// Gathers five entries, not four, because the outline is closed: entry 4 repeats entry 0.
std::vector<Vertex> face(const FaceArray& x, const FaceArray& y, const FaceArray& z) {
    std::vector<Vertex> v;
    for (std::size_t i = 0; i < 5; ++i) v.push_back({x[i], y[i], z[i]});
    return v;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        buildAngleTables(tables);
        initScene(scene, texture.data());
    }
    void transform(int32_t sx, int32_t sy, int32_t sz) {
        // The orientation has to be built first, since the corners are transformed with it.
        buildOrientation(tables, scene.object, sx, sy, sz);
        transformCorners(scene);
    }
    AngleTables tables;
    Texture texture{};
    Scene scene;
};

TEST_F(SceneTest, FirstFrameVerticesAndVertexMatrices) {
    transform(0, 0, 0);
    EXPECT_EQ(face(scene.frontX, scene.frontY, scene.frontZ),
              (std::vector<Vertex>{{-140, -140, 490},
                                   {-140, 140, 490},
                                   {140, 140, 490},
                                   {140, -140, 490},
                                   {-140, -140, 490}}));
    // The back face walks the same corners the other way round, starting from the same one.
    EXPECT_EQ(face(scene.backX, scene.backY, scene.backZ),
              (std::vector<Vertex>{{-140, -140, 490},
                                   {140, -140, 490},
                                   {140, 140, 490},
                                   {-140, 140, 490},
                                   {-140, -140, 490}}));
    // The matrix takes only vertices 0 to 2, laid out as three x, three y, then three z: here
    // -140, -140, 140 are the x values.
    EXPECT_EQ(faceVertexMatrix(scene.frontX, scene.frontY, scene.frontZ).m,
              (Mat3{{-140, -140, 140, -140, 140, 140, 490, 490, 490}}.m));
    EXPECT_EQ(faceVertexMatrix(scene.backX, scene.backY, scene.backZ).m,
              (Mat3{{-140, 140, 140, -140, -140, 140, 490, 490, 490}}.m));
}

TEST_F(SceneTest, SpunFrameVertices) {
    transform(3, 2, 2);
    const std::vector<Vertex> front{
        {-147, -131, 491}, {-137, 148, 477}, {142, 138, 487}, {132, -140, 502}, {-147, -131, 491}};
    EXPECT_EQ(face(scene.frontX, scene.frontY, scene.frontZ), front);
    // As the ring is closed, reading front backwards still starts at (-147, -131, 491).
    EXPECT_EQ(face(scene.backX, scene.backY, scene.backZ),
              std::vector<Vertex>(front.rbegin(), front.rend()));
}

// The one-degree steps agree with Rx(x)^T * Ry(y)^T * Rz(z)^T computed directly.
TEST_F(SceneTest, OrientationMatchesProductOfRotations) {
    // The triples include 360, so the tables must answer for it as well as for 0 to 359.
    const int32_t triples[][3] = {{3, 2, 2}, {90, 0, 0}, {360, 181, 47}, {123, 360, 359}};
    for (const auto& t : triples) {
        // A new object each time keeps one triple's matrix from leaking into the next.
        SceneObject object;
        buildOrientation(tables, object, t[0], t[1], t[2]);
        auto rad = [](int32_t deg) { return deg * M_PI / 180.0; };
        const double cx = std::cos(rad(t[0])), sx = std::sin(rad(t[0]));
        const double cy = std::cos(rad(t[1])), sy = std::sin(rad(t[1]));
        const double cz = std::cos(rad(t[2])), sz = std::sin(rad(t[2]));
        const double rxT[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
        const double ryT[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
        const double rzT[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
        // Both start at zero because the loops accumulate. For {90, 0, 0} the other two factors
        // are identity, so the product is about {1, 0, 0}, {0, 0, 1}, {0, -1, 0}.
        double xy[3][3] = {}, xyz[3][3] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) xy[r][c] += rxT[r][k] * ryT[k][c];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) xyz[r][c] += xy[r][k] * rzT[k][c];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(object.orientation.at(r, c), xyz[r][c], 2e-5)
                    << t[0] << "," << t[1] << "," << t[2] << " at " << r << "," << c;
    }
}

TEST_F(SceneTest, ResetRestoresIdentityExactly) {
    transform(359, 358, 357);
    // Without this check the test would pass even if transform had left the identity in place.
    ASSERT_NE(scene.object.orientation.m, kIdentity.m);
    resetOrientation(scene);
    EXPECT_EQ(scene.object.orientation.m, kIdentity.m);
    // The reset must leave the texture pointer given to initScene in place.
    EXPECT_EQ(scene.object.texels, texture.data());
}

} // namespace
