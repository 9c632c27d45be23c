// Explore mode's frame: the exact frame, the affine one or their difference, and the outline.
#include "explore/explore_frame.h"

#include <algorithm>
#include <cmath>

#include "frame/back_buffer.h"
#include "math/invert.h"
#include "render/renderer.h"

// The view returned points at the constant table's own text, so it stays valid for the whole run.
// A value that is not in the table gives an empty view.
std::string_view mappingName(Mapping mapping) {
    for (const auto& [name, each] : kMappingNames)
        if (each == mapping) return name;
    return {};
}

// Each overlay colour is found by a search over all 256 entries for the least squared distance in
// 6-bit red, green and blue. The mark and the outline ask for the same white, so they share one
// index.
OverlayColours pickOverlayColours(const Palette& palette) {
    auto nearest = [&](int r, int g, int b) {
        int best = 0, bestDistance = 1 << 30;
        for (int k = 0; k < 256; ++k) {
            // The mask keeps the low 6 bits, so both sides of the difference are on the 0..63
            // scale and the largest distance, 3 * 63 * 63 = 11907, stays far below the starting
            // value.
            const auto i = static_cast<std::size_t>(3 * k);
            const int dr = (palette[i] & 63) - r, dg = (palette[i + 1] & 63) - g,
                      db = (palette[i + 2] & 63) - b;
            const int distance = dr * dr + dg * dg + db * db;
            // Strictly less, so among equally near entries the lowest index wins.
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        return static_cast<uint8_t>(best);
    };
    return OverlayColours{nearest(63, 63, 63), nearest(63, 63, 63), nearest(63, 0, 63),
                          nearest(0, 63, 63)};
}

// Works from the signs alone: a vertex is in front when its z is greater than projDist, and one
// exactly on the plane counts as behind. The index refers to the clipped polygon, not to the
// vertices in z. With all or none in front there is no cut, and the answer is -1.
int nearPlaneEdge(const int32_t* z, uint8_t count) {
    if (count == 0 || count > 7) return -1;
    auto inFront = [&](int i) { return z[i == count ? 0 : i] > projDist; };
    int front = 0;
    for (int i = 0; i < count; ++i) front += inFront(i);
    if (front == count || front == 0) return -1;
    if (inFront(0)) {
        // The leading run in front, then the crossing where it leaves, then the one where it
        // comes back.
        int run = 0;
        while (run < count && inFront(run)) ++run;
        // With vertices 0 and 1 in front and 2 and 3 behind, the clipped polygon is 0, 1, leaving
        // point, returning point; run is 2, the index of the leaving point.
        return run;
    }
    // The crossing where it comes in front is vertex 0; the one where it leaves is the last.
    return front + 1;
}

namespace {

void traceFace(FaceTrace& trace, const FaceArray& x, const FaceArray& y, const FaceArray& z) {
    trace = FaceTrace{};
    trace.projected = clipAndProject(trace.poly, x.data(), y.data(), z.data(), 4) == 1;
    if (trace.projected) {
        trace.cutEdge = nearPlaneEdge(z.data(), 4);
        // An index past the clipped polygon's last vertex names no edge, so it is dropped rather
        // than left for drawOutline to match.
        if (trace.cutEdge >= trace.poly.polyCount) trace.cutEdge = -1;
    }
}

void plot(BackBuffer& frame, int64_t x, int64_t y, uint8_t colour) {
    // The test is made on the signed 64-bit values, before the casts: a negative coordinate turned
    // into an unsigned index would land far outside the array. Callers may therefore plot partly
    // off the frame.
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    frame[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = colour;
}

} // namespace

void drawLine(BackBuffer& frame, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t colour) {
    // Liang-Barsky against the frame's pixel centres, in double: the 32-bit screen
    // coordinates are exact there.
    double t0 = 0.0, t1 = 1.0;
    const double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
    const double dx = static_cast<double>(x1) - fx0, dy = static_cast<double>(y1) - fy0;
    // Narrows the visible part t0..t1 of the line against one border. A negative p means the line
    // comes in across it and can raise t0; a positive p means it goes out and can lower t1; p of 0
    // runs parallel and is visible only if q is not negative. False means nothing is left to draw.
    auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    // For a line from (-100, 50) to (100, 50), the left border gives r = -100 / -200 = 0.5, so t0
    // becomes 0.5 and the drawn part starts at x = 0; the other borders leave t1 at 1.
    if (!clip(-dx, fx0) || !clip(dx, kScreenWidth - 1 - fx0) || !clip(-dy, fy0) ||
        !clip(dy, kScreenHeight - 1 - fy0))
        return;
    auto ax = static_cast<int64_t>(std::lround(fx0 + t0 * dx));
    auto ay = static_cast<int64_t>(std::lround(fy0 + t0 * dy));
    const auto bx = static_cast<int64_t>(std::lround(fx0 + t1 * dx));
    const auto by = static_cast<int64_t>(std::lround(fy0 + t1 * dy));
    // Bresenham between the clipped ends, which lie on the frame.
    const int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const int64_t adx = bx > ax ? bx - ax : ax - bx, ady = by > ay ? by - ay : ay - by;
    int64_t err = adx - ady;
    // The clipped ends bound the work: the loop plots at most adx + ady + 1 pixels, and a line of
    // a single point plots one.
    for (int64_t guard = 0; guard <= adx + ady; ++guard) {
        plot(frame, ax, ay, colour);
        if (ax == bx && ay == by) break;
        // Taken once for both tests, so the x step's change to err does not affect the y step.
        // From (0, 0) to (3, 1) err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
        const int64_t e2 = 2 * err;
        if (e2 > -ady) {
            err -= ady;
            ax += sx;
        }
        if (e2 < adx) {
            err += adx;
            ay += sy;
        }
    }
}

void drawOutline(BackBuffer& frame, const ExploreFrameInfo& info, const OverlayColours& colours) {
    for (int y = 0; y < kScreenHeight; ++y)
        if (info.spanRows[static_cast<std::size_t>(y)])
            for (int x = 0; x < 3; ++x) plot(frame, x, y, colours.rows);
    for (const FaceTrace& face : info.faces) {
        if (!face.projected) continue;
        const ProjectedPolygon& p = face.poly;
        const int count = std::min<int>(p.polyCount, 8);
        // The last edge reads entry count of the vertex arrays, which must repeat vertex 0 for the
        // outline to close.
        for (int i = 0; i < count; ++i) {
            const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(i + 1);
            drawLine(frame, p.polyX[a], p.polyY[a], p.polyX[b], p.polyY[b],
                     i == face.cutEdge ? colours.cut : colours.outline);
        }
        // A second pass after all the edges, so that no edge of this face is drawn over its vertex
        // marks.
        for (int i = 0; i < count; ++i) {
            const auto a = static_cast<std::size_t>(i);
            // The two ends of the cut are the points the near plane made.
            const bool made =
                face.cutEdge >= 0 && (i == face.cutEdge || i == (face.cutEdge + 1) % count);
            const int64_t vx = p.polyX[a], vy = p.polyY[a];
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx)
                    if (!made || dx != 0 || dy != 0)
                        plot(frame, vx + dx, vy + dy, made ? colours.cut : colours.outline);
        }
    }
}

void drawExploreFrame(Scene& scene, const AngleTables& tables, RenderState& render,
                      BackBuffer& frame, int32_t spinX, int32_t spinY, int32_t spinZ,
                      const ExploreView& view, const OverlayColours& colours,
                      ExploreScratch& scratch, ExploreFrameInfo& info) {
    // Cleared before the early return below, so a plain exact frame reports no faces, no rows and
    // no differing pixels from an earlier frame.
    info = ExploreFrameInfo{};
    clearBackBuffer(frame);
    drawScene(scene, tables, render, frame, spinX, spinY, spinZ);
    const bool affine = view.mapping != Mapping::exact;
    if (!affine && !view.outline) return;

    // drawScene left the faces' view-space vertices in the scene: each face again, stage by
    // stage, for its texel maps and outline.
    traceFace(info.faces[0], scene.frontX, scene.frontY, scene.frontZ);
    traceFace(info.faces[1], scene.backX, scene.backY, scene.backZ);
    if (affine) clearBackBuffer(scratch.affine);
    const FaceArray* faces[2][3] = {{&scene.frontX, &scene.frontY, &scene.frontZ},
                                    {&scene.backX, &scene.backY, &scene.backZ}};
    const Mat3 texCoords[2] = {frontTexCoords, backTexCoords};
    for (std::size_t f = 0; f < 2; ++f) {
        if (!info.faces[f].projected) continue;
        Mat3 inverse;
        invert3x3(texCoords[f], inverse);
        const Mat3 vertices = faceVertexMatrix(*faces[f][0], *faces[f][1], *faces[f][2]);
        TexturePlanes planes;
        if (!mapFaceTexels(render.clip, info.faces[f].poly, scene.object, inverse, vertices,
                           scratch.maps, planes))
            continue;
        // A row is marked as soon as one written texel is found, and a row the first face already
        // marked is not searched again. This runs for the outline alone too, when no affine frame
        // is built.
        for (std::size_t y = 0; y < kScreenHeight; ++y)
            for (std::size_t x = 0; x < kScreenWidth && !info.spanRows[y]; ++x)
                info.spanRows[y] = scratch.maps.u[y * kScreenWidth + x] != kNoTexel;
        if (affine) fillAffineFace(scratch.maps, planes, scene.object, scratch.affine);
    }

    if (view.mapping == Mapping::affine) {
        frame = scratch.affine;
    } else if (view.mapping == Mapping::difference) {
        // Palette indices are compared, not texel coordinates: a pixel where affine picks another
        // texel of the same index counts as equal.
        for (std::size_t i = 0; i < frame.size(); ++i)
            if (frame[i] != scratch.affine[i]) {
                frame[i] = colours.mark;
                ++info.differing;
            }
    }
    // Last, so overlay pixels are neither replaced by the affine copy nor counted as differences.
    if (view.outline) drawOutline(frame, info, colours);
}
