// Near-plane clipping and perspective projection of one face.
//
// Coordinates are 32-bit. The products and sums are formed in 64 bits, where none of them can
// overflow, and each screen coordinate is truncated back to 32 bits (modulo 2^32) at the end.
// Wherever the 32-bit products fit, which is always the case for the scene, this gives
// exactly the 32-bit results; for larger input it gives the exact crossing points instead of
// wrapped ones.
#include <cstdlib>

#include "render/renderer.h"

namespace {

// Faces of more vertices than this could overflow the 9 entries of the screen polygon.
constexpr uint8_t kMaxInputVertices = 7;

struct Face {
    const int32_t* x;
    const int32_t* y;
    const int32_t* z;
    uint8_t count;

    // Entry count is the closing vertex; it is read as entry 0, which it repeats.
    std::size_t at(int i) const { return i == count ? 0 : static_cast<std::size_t>(i); }
    bool inFront(int i) const { return z[at(i)] > projDist; }
};

int32_t truncate32(int64_t value) {
    return static_cast<int32_t>(value);
}

// base + (difference * span) / range, truncating toward zero, for 0 <= span <= range and
// range > 0. The magnitudes stay below 2^64, and the quotient lies between 0 and difference.
int64_t crossCoordinate(int64_t base, int64_t difference, int64_t span, int64_t range) {
    const auto magnitude = static_cast<uint64_t>(std::llabs(difference));
    const auto quotient = static_cast<int64_t>(magnitude * static_cast<uint64_t>(span) /
                                               static_cast<uint64_t>(range));
    return base + (difference < 0 ? -quotient : quotient);
}

struct Emitter {
    std::array<int32_t, 9> polyX{};
    std::array<int32_t, 9> polyY{};
    std::size_t k = 0;

    void emit(int64_t column, int64_t row) {
        polyX[k] = truncate32(column);
        polyY[k] = truncate32(row);
        ++k;
    }

    // Divides by a depth greater than projDist, hence positive.
    void project(const Face& f, int i) {
        const std::size_t v = f.at(i);
        const int64_t z = f.z[v];
        emit(160 + (-int64_t{f.x[v]} * projDist) / z, 100 - (int64_t{f.y[v]} * projDist) / z);
    }

    // The point base + (other - base) * span / range of an edge, one coordinate at a time.
    // It lies on the near plane, where the projection scale is 1.
    void crossing(const Face& f, int base, int other, int64_t span, int64_t range) {
        const std::size_t vb = f.at(base), vo = f.at(other);
        const int64_t cx = crossCoordinate(f.x[vb], int64_t{f.x[vo]} - f.x[vb], span, range);
        const int64_t cy = crossCoordinate(f.y[vb], int64_t{f.y[vo]} - f.y[vb], span, range);
        emit(160 - cx, 100 - cy);
    }

    int64_t depth(const Face& f, int i) const { return f.z[f.at(i)]; }

    // Edge a -> b with a in front and b behind.
    void leaving(const Face& f, int a, int b) {
        crossing(f, a, b, depth(f, a) - projDist, depth(f, a) - depth(f, b));
    }

    // Edge a -> b with a behind and b in front, measured from the vertex behind.
    void enteringFromBehind(const Face& f, int a, int b) {
        crossing(f, a, b, projDist - depth(f, a), depth(f, b) - depth(f, a));
    }

    // The same point measured from the vertex in front; truncation can make it differ from
    // enteringFromBehind by one unit.
    void enteringFromFront(const Face& f, int a, int b) {
        crossing(f, b, a, depth(f, b) - projDist, depth(f, b) - depth(f, a));
    }
};

// The number of places where the outline passes from a vertex in front to one behind. A
// convex planar face has at most one; the clipping below relies on that.
int countLeavingEdges(const Face& f) {
    int leaving = 0;
    for (int i = 0; i < f.count; ++i)
        if (f.inFront(i) && !f.inFront(i + 1)) ++leaving;
    return leaving;
}

} // namespace

int clipAndProject(ProjectedPolygon& poly, const int32_t* x, const int32_t* y, const int32_t* z,
                   uint8_t count) {
    // No face at all, one too large for the screen polygon, or one whose part in front of the
    // near plane is not one unbroken run: nothing is written.
    if (count == 0 || count > kMaxInputVertices) return 0;
    const Face f{x, y, z, count};
    if (countLeavingEdges(f) > 1) return 0;

    Emitter out;
    if (f.inFront(0)) {
        int i = 0;
        while (i < count && f.inFront(i)) out.project(f, i++);
        if (i < count) {
            out.leaving(f, i - 1, i);
            int j = i + 1;
            while (j < count && !f.inFront(j)) ++j; // the closing vertex is in front
            out.enteringFromFront(f, j - 1, j);
            for (; j < count; ++j) out.project(f, j);
        }
    } else {
        int s = 1;
        while (s < count && !f.inFront(s)) ++s;
        if (s == count) return 0;
        out.enteringFromBehind(f, s - 1, s);
        int e = s;
        while (f.inFront(e)) out.project(f, e++); // the closing vertex is behind
        out.leaving(f, e - 1, e);
    }

    // Finish: close the outline with a copy of vertex 0.
    const std::size_t k = out.k;
    for (std::size_t n = 0; n < k; ++n) {
        poly.polyX[n] = out.polyX[n];
        poly.polyY[n] = out.polyY[n];
    }
    poly.polyX[k] = out.polyX[0];
    poly.polyY[k] = out.polyY[0];
    poly.polyCount = static_cast<uint8_t>(k);
    return 1;
}
