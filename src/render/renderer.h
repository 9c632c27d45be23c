#pragma once

#include <cstdint>

#include "display/buffers.h"
#include "math/mat3.h"
#include "math/scene_object.h"
#include "render/render_types.h"

// Clips the closed polygon x/y/z (count vertices, entry count repeating entry 0) at the near
// plane z = projDist and projects it into poly. Returns 1 when poly was written, 0 when no
// vertex lies in front of the near plane (poly is then left as it was).
int clipAndProject(ProjectedPolygon& poly, const int32_t* x, const int32_t* y, const int32_t* z,
                   uint8_t count);

// Fills one face: edge tables, texture planes, then the texel spans into backBuffer.
void drawTexturedPolygon(RenderState& state, BackBuffer& backBuffer, const int32_t* polyX,
                         const int32_t* polyY, uint8_t polyCount, const SceneObject& object,
                         const Mat3& texCoordInverse, const Mat3& vertexMatrix);
