#pragma once

#include "frame/buffers.h"
#include "math/scene_object.h"
#include "render/render_types.h"

// Plain per-pixel texture mappers to measure the span filler against. They fill the same
// rows and spans from the same planes, dividing at every pixel instead of stepping; their
// pixels are close to the exact ones but not the same.

// u and v from one float reciprocal of denom per pixel.
void fillSpansFloatReciprocal(EdgeTables& edges, BackBuffer& frame, const SceneObject& object,
                              const TexturePlanes& planes);

// u and v from two 32-bit integer divisions per pixel.
void fillSpansIntegerDivision(EdgeTables& edges, BackBuffer& frame, const SceneObject& object,
                              const TexturePlanes& planes);

// The copy floor: memcpy of each span's number of bytes from the texture into the row.
void copySpans(EdgeTables& edges, BackBuffer& frame, const SceneObject& object);

// The number of pixels the spans cover in the window (the same for every contender).
int64_t spanPixels(const EdgeTables& edges);
