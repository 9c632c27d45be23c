#pragma once

#include <cstdint>

#include "frame/buffers.h"
#include "math/mat3.h"
#include "math/scene_object.h"
#include "render/render_types.h"

// Clips the closed polygon x/y/z (count vertices, entry count repeating entry 0) at the near
// plane z = projDist and projects it into poly. Returns 1 when poly was written, 0 when no
// vertex lies in front of the near plane (poly is then left as it was). A count of 0 or above
// 7, or a face whose vertices in front do not form one unbroken run, also returns 0.
int clipAndProject(ProjectedPolygon& poly, const int32_t* x, const int32_t* y, const int32_t* z,
                   uint8_t count);

// Fills one face: edge tables, texture planes, then the texel spans into backBuffer, within
// the part of state.clip that lies on the frame. Reads polyCount + 1 (at most 9) entries of
// polyX and polyY. A texture of more than 128 texels across or down draws nothing.
void drawTexturedPolygon(RenderState& state, BackBuffer& backBuffer, const int32_t* polyX,
                         const int32_t* polyY, uint8_t polyCount, const SceneObject& object,
                         const Mat3& texCoordInverse, const Mat3& vertexMatrix,
                         DrawPath path = DrawPath::fast);
