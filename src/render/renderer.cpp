// drawTexturedPolygon: edge tables, texture planes, then the spans.
#include "render/renderer.h"

#include <algorithm>

#include "render/edges.h"
#include "render/planes.h"
#include "render/spans.h"

namespace {

// The clip window as far as it lies within the frame and the tables.
ClipWindow withinFrame(const ClipWindow& clip) {
    return ClipWindow{std::max(clip.clipXMin, 0), std::min(clip.clipXMax, kScreenWidth - 1),
                      std::max(clip.clipYMin, 0), std::min(clip.clipYMax, kEdgeRows - 1)};
}

} // namespace

void drawTexturedPolygon(RenderState& state, BackBuffer& backBuffer, const int32_t* polyX,
                         const int32_t* polyY, uint8_t polyCount, const SceneObject& object,
                         const Mat3& texCoordInverse, const Mat3& vertexMatrix, DrawPath path) {
    const ClipWindow clip = withinFrame(state.clip);
    if (clip.clipXMin > clip.clipXMax || clip.clipYMin > clip.clipYMax) return;
    if (!textureUsable(object)) return;
    if (!buildEdgeTables(state.edges, clip, polyX, polyY, polyCount)) return;
    const TexturePlanes planes = setupTexturePlanes(vertexMatrix, texCoordInverse);
    if (path == DrawPath::stepping)
        fillTextureSpansStepping(state.edges, clip, backBuffer, object, planes);
    else
        fillTextureSpans(state.edges, clip, backBuffer, object, planes);
}
