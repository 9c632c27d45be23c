#pragma once

#include "frame/buffers.h"
#include "math/scene_object.h"
#include "render/render_types.h"

// Texture sizes the fill can fetch from: 1..128 texels across and down (the row stride is
// 128), and a texture to fetch from.
bool textureUsable(const SceneObject& object);

// Fills the rows spanTop..spanBottom (kept within the window's rows and the tables) with
// perspective-correct texels. Each row's span leftEdge..rightEdge is clipped to the window's
// columns, and the clipped ends are written back into the tables. Nothing is drawn for an
// unusable texture. This is the only stage that writes pixels.
void fillTextureSpans(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
                      const SceneObject& object, const TexturePlanes& planes);

// The same fill by the straightforward stepping loop alone, pixel after pixel: the reference
// that the fill above is tested against.
void fillTextureSpansStepping(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
                              const SceneObject& object, const TexturePlanes& planes);
