#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "driver/scene.h"
#include "explore/affine_spans.h"
#include "frame/buffers.h"
#include "math/angle_tables.h"
#include "render/render_types.h"

// How explore mode shows a frame: the texture mapping, and the outline drawn over it.
enum class Mapping : uint8_t {
    exact,      // the demo's frame
    affine,     // texel coordinates interpolated linearly along each span
    difference, // the exact frame, with the pixels affine would change marked
};

// The names of the mappings, as options, the page and the status line spell them.
inline constexpr std::array<std::pair<std::string_view, Mapping>, 3> kMappingNames = {{
    {"exact", Mapping::exact},
    {"affine", Mapping::affine},
    {"difference", Mapping::difference},
}};

struct ExploreView {
    Mapping mapping = Mapping::exact;
    bool outline = false;
};

std::string_view mappingName(Mapping mapping);

// One face as the renderer saw it: its screen polygon after near-plane clipping and
// projection, and which of its edges runs along the near plane.
struct FaceTrace {
    bool projected = false;
    ProjectedPolygon poly;
    int cutEdge = -1; // the edge from vertex cutEdge to the next lies on the near plane; -1: none
};

// What the frame showed, for the overlay and the status line.
struct ExploreFrameInfo {
    std::array<FaceTrace, 2> faces; // front, back
    std::array<bool, kScreenHeight> spanRows{};
    uint32_t differing = 0; // pixels where affine differs from exact
};

// The palette entries the overlays draw in, the nearest to pure colours: the difference
// marks and the outline (white), the near plane's cut (magenta) and the span rows (cyan).
struct OverlayColours {
    uint8_t mark = 0, outline = 0, cut = 0, rows = 0;
};
OverlayColours pickOverlayColours(const Palette& palette);

// Room for the texel maps and the second frame, kept between frames.
struct ExploreScratch {
    TexelMaps maps;
    BackBuffer affine{};
};

// Which edge of the clipped polygon of a face x/y/z (count vertices) lies on the near plane:
// the index of its first vertex, or -1 when every vertex is in front.
int nearPlaneEdge(const int32_t* z, uint8_t count);

// One frame at the spin angles into frame, cleared first, as view asks: the exact frame is
// the frame loop's (drawScene, untouched), the affine one takes the same pixels from
// fillAffineFace. Leaves the orientation rotated, as drawScene does.
void drawExploreFrame(Scene& scene, const AngleTables& tables, RenderState& render,
                      BackBuffer& frame, int32_t spinX, int32_t spinY, int32_t spinZ,
                      const ExploreView& view, const OverlayColours& colours,
                      ExploreScratch& scratch, ExploreFrameInfo& info);

// The outline overlay: each projected face's edges (the near plane's cut in its own colour),
// a mark on each vertex, and a tick at the left of every row that had a span.
void drawOutline(BackBuffer& frame, const ExploreFrameInfo& info, const OverlayColours& colours);

// A line from (x0, y0) to (x1, y1) in colour, clipped to the frame first: coordinates far off
// the frame cost no more than those on it.
void drawLine(BackBuffer& frame, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t colour);
