#pragma once

#include <array>
#include <cstdint>

#include "frame/buffers.h"
#include "math/angle_tables.h"
#include "math/mat3.h"
#include "math/scene_object.h"
#include "math/spin_orientation.h"
#include "render/render_types.h"

// The square in object space: corners 0..3 and a closing copy of corner 0. The transform
// subtracts 140, so the square is 280 wide and centred on the object origin.
inline constexpr std::array<int32_t, 5> cornerX{0, 0, 280, 280, 0};
inline constexpr std::array<int32_t, 5> cornerY{0, 280, 280, 0, 0};
inline constexpr double faceOffset = 70.0;    // object-space z of the square's plane
inline constexpr double viewDistance = 420.0; // view-space depth of the object origin

// Texture coordinates of each face's first three vertices: row 0 u, row 1 v, row 2 ones.
inline constexpr Mat3 frontTexCoords{{128, 128, 0, 128, 0, 0, 1, 1, 1}};
inline constexpr Mat3 backTexCoords{{128, 0, 0, 128, 128, 0, 1, 1, 1}};

using FaceArray = std::array<int32_t, 5>;

// The scene's records: the object with its orientation and texture, the untouched initial
// record the orientation is reset from, and the per-frame geometry of the two faces.
struct Scene {
    SceneObject object;
    SceneObject initialScene;
    FaceArray frontX{}, frontY{}, frontZ{};
    FaceArray backX{}, backY{}, backZ{};
    Mat3 vertexMatrix;
    Mat3 texCoordInverse;
    SpinTables spinTables; // made at the first frame, from the angle tables
};

// Gives the scene its start values, with object.texels pointing at texels.
void initScene(Scene& scene, const uint8_t* texels);

// Builds the orientation from the identity: spinX one-degree steps about x, then spinY about
// y, then spinZ about z.
void buildOrientation(const AngleTables& tables, SceneObject& object, int32_t spinX, int32_t spinY,
                      int32_t spinZ);

// The same orientation for drawScene, from the scene's spin tables (made at the first call)
// and the remaining steps. Angles outside 0..360, or an orientation that is not the identity
// on entry, take the stepping loop.
void buildSceneOrientation(Scene& scene, const AngleTables& tables, int32_t spinX, int32_t spinY,
                           int32_t spinZ);

// Transforms the corners into view space: view = O * (x, y, 70) + (0, 0, 420), into the front
// face's arrays and, reversed, the back face's.
void transformCorners(Scene& scene);

// The face's view-space vertices 0, 1, 2 as columns: row 0 x, row 1 y, row 2 z.
Mat3 faceVertexMatrix(const FaceArray& x, const FaceArray& y, const FaceArray& z);

// One frame's scene: orientation, vertex transform, then the front face and the back face
// drawn into backBuffer, by the loops of path. Leaves the orientation rotated.
void drawScene(Scene& scene, const AngleTables& tables, RenderState& render, BackBuffer& backBuffer,
               int32_t spinX, int32_t spinY, int32_t spinZ, DrawPath path = DrawPath::fast);

// Puts the orientation back to that of initialScene (the identity).
void resetOrientation(Scene& scene);
