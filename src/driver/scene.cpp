/*
 * Turns three spin angles into the two textured faces of the square in the back buffer. drawScene
 * builds the orientation in scene.object, moves the corners into view space and draws the front
 * face, then the back. Both faces go through the same texCoordInverse and vertexMatrix, which hold
 * the values of the face drawn last. The orientation is left rotated, so resetOrientation has to
 * run before the next frame.
 */
#include "driver/scene.h"

#include <cstring>

#include "math/invert.h"
#include "render/renderer.h"

namespace {

// Passes four vertices on, because the fifth entry only repeats corner 0. The face is drawn only
// when clipAndProject returns 1, from the polygon it left in render.poly.
void drawFace(Scene& scene, RenderState& render, BackBuffer& backBuffer, const FaceArray& x,
              const FaceArray& y, const FaceArray& z, const Mat3& texCoords, DrawPath path) {
    invert3x3(texCoords, scene.texCoordInverse);
    scene.vertexMatrix = faceVertexMatrix(x, y, z);
    if (clipAndProject(render.poly, x.data(), y.data(), z.data(), 4) == 1)
        drawTexturedPolygon(render, backBuffer, render.poly.polyX.data(), render.poly.polyY.data(),
                            render.poly.polyCount, scene.object, scene.texCoordInverse,
                            scene.vertexMatrix, path);
}

} // namespace

void initScene(Scene& scene, const uint8_t* texels) {
    scene = Scene{};
    scene.object.texels = texels;
    scene.initialScene.texels = texels;
}

void buildOrientation(const AngleTables& tables, SceneObject& object, int32_t spinX, int32_t spinY,
                      int32_t spinZ) {
    // Each step turns the result of the one before, so the x, y, z order matters. A count of zero
    // or less makes no step.
    for (int32_t n = 0; n < spinX; ++n) rotateX(tables, object, kOneDegree);
    for (int32_t n = 0; n < spinY; ++n) rotateY(tables, object, kOneDegree);
    for (int32_t n = 0; n < spinZ; ++n) rotateZ(tables, object, kOneDegree);
}

void buildSceneOrientation(Scene& scene, const AngleTables& tables, int32_t spinX, int32_t spinY,
                           int32_t spinZ) {
    auto within = [](int32_t n) { return n >= 0 && n <= kMaxSpin; };
    // The orientation is compared byte by byte, so even a -0 where the identity has 0 leads to the
    // stepping loop.
    if (!within(spinX) || !within(spinY) || !within(spinZ) ||
        std::memcmp(&scene.object.orientation, &kIdentity, sizeof kIdentity) != 0) {
        buildOrientation(tables, scene.object, spinX, spinY, spinZ);
        return;
    }
    // The spin tables derive from the angle tables and are rebuilt only when they no longer match
    // them.
    if (!spinTablesMatch(scene.spinTables, tables)) buildSpinTables(scene.spinTables, tables);
    spinOrientation(scene.spinTables, tables, spinX, spinY, spinZ, scene.object.orientation);
}

void transformCorners(Scene& scene) {
    const Mat3& o = scene.object.orientation;
    // The offset along the face normal is formed once and rounded to float.
    const double k0 = static_cast<float>(faceOffset * o.at(0, 2));
    const double k1 = static_cast<float>(faceOffset * o.at(1, 2));
    const double k2 = static_cast<float>(faceOffset * o.at(2, 2));
    for (std::size_t i = 0; i < 5; ++i) {
        // With the identity orientation, corner 0 gives x = y = -140 and lands at (-140, -140,
        // 490), the depth being 70 + 420.
        const double x = cornerX[i] - 140;
        const double y = cornerY[i] - 140;
        // Sums in double in the order of the brackets; the conversions truncate toward zero.
        const auto vx = static_cast<int32_t>((o.at(0, 0) * x + o.at(0, 1) * y) + k0);
        const auto vy = static_cast<int32_t>((o.at(1, 0) * x + o.at(1, 1) * y) + k1);
        const auto vz =
            static_cast<int32_t>(((o.at(2, 0) * x + o.at(2, 1) * y) + k2) + viewDistance);
        scene.frontX[i] = vx;
        scene.frontY[i] = vy;
        scene.frontZ[i] = vz;
        // Storing from the far end reverses the winding: back vertex 1 is corner 3. Entries 0 and
        // 4 are both corner 0, so the back outline stays closed too.
        scene.backX[4 - i] = vx;
        scene.backY[4 - i] = vy;
        scene.backZ[4 - i] = vz;
    }
}

Mat3 faceVertexMatrix(const FaceArray& x, const FaceArray& y, const FaceArray& z) {
    Mat3 v;
    for (int j = 0; j < 3; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        v.at(0, j) = static_cast<float>(x[jj]);
        v.at(1, j) = static_cast<float>(y[jj]);
        v.at(2, j) = static_cast<float>(z[jj]);
    }
    return v;
}

void drawScene(Scene& scene, const AngleTables& tables, RenderState& render, BackBuffer& backBuffer,
               int32_t spinX, int32_t spinY, int32_t spinZ, DrawPath path) {
    // The stepping path leaves the spin tables alone and makes every one-degree turn itself.
    if (path == DrawPath::stepping)
        buildOrientation(tables, scene.object, spinX, spinY, spinZ);
    else
        buildSceneOrientation(scene, tables, spinX, spinY, spinZ);
    transformCorners(scene);
    drawFace(scene, render, backBuffer, scene.frontX, scene.frontY, scene.frontZ, frontTexCoords,
             path);
    drawFace(scene, render, backBuffer, scene.backX, scene.backY, scene.backZ, backTexCoords, path);
}

void resetOrientation(Scene& scene) {
    scene.object.orientation = scene.initialScene.orientation;
}
