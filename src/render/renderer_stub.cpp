// Placeholder until the renderer lands: nothing is drawn.
#include "render/renderer.h"

int clipAndProject(ProjectedPolygon&, const int32_t*, const int32_t*, const int32_t*, uint8_t) {
    return 0;
}

void drawTexturedPolygon(RenderState&, BackBuffer&, const int32_t*, const int32_t*, uint8_t,
                         const SceneObject&, const Mat3&, const Mat3&) {}
