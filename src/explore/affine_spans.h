#pragma once

#include <cstdint>

#include "frame/buffers.h"
#include "math/mat3.h"
#include "math/scene_object.h"
#include "render/render_types.h"

// The texel coordinates the exact filler gives one face: at every pixel it writes, u holds the
// texel's column and v its row (0..127); every other pixel holds kNoTexel.
struct TexelMaps {
    BackBuffer u{};
    BackBuffer v{};
};
inline constexpr uint8_t kNoTexel = 255;

// Runs the renderer's own stages for the screen polygon (edge tables, texture planes, the
// exact span filler) on textures whose texels are their own coordinates, into maps. Returns
// the face's texture planes in planes. False, with maps all kNoTexel, where the renderer
// draws nothing.
bool mapFaceTexels(const ClipWindow& clip, const ProjectedPolygon& poly, const SceneObject& object,
                   const Mat3& texCoordInverse, const Mat3& vertexMatrix, TexelMaps& maps,
                   TexturePlanes& planes);

// Fills the pixels the exact filler wrote for the face (those of maps) as a mapper without
// perspective does: along each row's span the texel coordinates go linearly from the exact
// texels at its first pixel to those at its last, and the pixels between take the texels the
// exact filler's rounding gives for those coordinates. Where the denominator has the same
// value all along a row (a face parallel to the screen) that is the exact texel everywhere.
void fillAffineFace(const TexelMaps& maps, const TexturePlanes& planes, const SceneObject& object,
                    BackBuffer& frame);
