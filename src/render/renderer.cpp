// drawTexturedPolygon: edge tables, texture planes, then the spans.
#include "render/renderer.h"

#include <algorithm>

#include "render/edges.h"
#include "render/planes.h"
#include "render/spans.h"

void drawTexturedPolygon(RenderState& state, BackBuffer& backBuffer, const int32_t* polyX,
                         const int32_t* polyY, uint8_t polyCount, const SceneObject& object,
                         const Mat3& texCoordInverse, const Mat3& vertexMatrix, DrawPath path) {
    const ClipWindow clip = clipWithinFrame(state.clip);
    // A window wholly off the frame comes back inverted: clipXMin 320 against clipXMax 319 returns
    // here.
    if (clip.clipXMin > clip.clipXMax || clip.clipYMin > clip.clipYMax) return;
    if (!textureUsable(object)) return;
    // On false the tables still hold an earlier polygon's spans, so going on would fill those.
    if (!buildEdgeTables(state.edges, clip, polyX, polyY, polyCount)) return;
    // Both arguments are Mat3 and their order is the reverse of this function's parameters, so the
    // compiler would not catch a swap.
    const TexturePlanes planes = setupTexturePlanes(vertexMatrix, texCoordInverse);
    if (path == DrawPath::stepping)
        fillTextureSpansStepping(state.edges, clip, backBuffer, object, planes);
    else
        fillTextureSpans(state.edges, clip, backBuffer, object, planes);
}
