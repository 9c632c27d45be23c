#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/buffers.h"

// Inclusive screen bounds that the renderer draws within.
struct ClipWindow {
    int32_t clipXMin = 0;
    int32_t clipXMax = 319;
    int32_t clipYMin = 0;
    int32_t clipYMax = 199;
};

// Distance of the projection plane from the eye, and the depth of the near plane.
inline constexpr int32_t projDist = 200;

// The screen polygon of one face: up to 8 vertices in drawing order, then a copy of
// vertex 0 at index polyCount.
struct ProjectedPolygon {
    std::array<int32_t, 9> polyX{};
    std::array<int32_t, 9> polyY{};
    uint8_t polyCount = 0;
};

// Per screen row, the first and last column of the polygon's span, and the rows it covers.
inline constexpr int kEdgeRows = 200;
struct EdgeTables {
    std::array<int32_t, kEdgeRows> leftEdge{};
    std::array<int32_t, kEdgeRows> rightEdge{};
    int32_t spanTop = 0;
    int32_t spanBottom = 0;
};

// The part of clip that lies on the frame and within the edge tables; empty (a minimum past
// its maximum) where they do not meet.
inline ClipWindow clipWithinFrame(const ClipWindow& clip) {
    return ClipWindow{std::max(clip.clipXMin, 0), std::min(clip.clipXMax, kScreenWidth - 1),
                      std::max(clip.clipYMin, 0), std::min(clip.clipYMax, kEdgeRows - 1)};
}

// One screen plane: value(x, y) = perX*(160 - x) + perY*(100 - y) - (perY >> 1) + base.
struct PlaneCoefs {
    int32_t perX = 0;
    int32_t perY = 0;
    int32_t base = 0;
};

struct TexturePlanes {
    PlaneCoefs uNumPlane;
    PlaneCoefs vNumPlane;
    PlaneCoefs denomPlane;
    int32_t uTrendSlope = 0;
    int32_t uTrendBase = 0;
    int32_t vTrendSlope = 0;
    int32_t vTrendBase = 0;
};

// Everything the renderer keeps between polygons. Owned by the frame loop; all zero at start
// but the clip window.
struct RenderState {
    ClipWindow clip;
    ProjectedPolygon poly;
    EdgeTables edges;
};

// The loops a frame is drawn with: the fast paths the demo runs, or the plain stepping loops
// they stand for, pixel after pixel and one-degree step after step (the reference the fast
// paths are held to). Both draw the same pixels.
enum class DrawPath : uint8_t { fast, stepping };
