// Scan conversion of the outline into the edge tables.
//
// Every edge is the classic error-term walk: along the major axis one unit per step, the
// error term grows by the minor delta and the minor coordinate moves when it exceeds the
// major delta. Edges of up to kSteppedEdgeLength steps are walked so. For longer ones the
// column each row receives is computed from the number of steps that lead to it, so an edge
// costs at most one evaluation per stored row however far it reaches outside the screen. The
// values are those of the step-by-step walk.
#include "render/edges.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr uint8_t kMaxPolyVertices = 8;

enum class Walk { vertical, rowMajor, leading, trailing };

struct Edge {
    Walk walk;
    int64_t x0, y0, x1, y1;
    int64_t sx;        // +1 or -1: the direction of x
    uint64_t adx, ady; // the deltas' magnitudes, up to 2^32 - 1
    uint64_t e0;       // the error term's start: the major delta's half step
};

// The major delta d shifted right by one, arithmetically, with its sign removed: floor(a / 2)
// when d > 0, ceil(a / 2) when d < 0. An odd edge starts differently in its two directions.
uint64_t halfStep(int64_t d, uint64_t a) {
    return d > 0 ? a / 2 : (a + 1) / 2;
}

// Row-major: the column after n row steps. E starts at e0, gains adx per step, and loses ady
// with one move of x whenever it exceeds ady, so the moves so far are the smallest k with
// e0 + n * adx - k * ady <= ady. All values stay below 2^64.
int64_t rowMajorColumn(const Edge& e, uint64_t n) {
    const uint64_t total = e.e0 + n * e.adx;
    const uint64_t moves = total > 0 ? (total - 1) / e.ady : 0;
    return e.x0 + e.sx * static_cast<int64_t>(moves);
}

// Column-major: the number of column steps after which y has moved m times (1 <= m <= ady),
// the smallest n with e0 + n * ady > m * adx.
uint64_t stepsToRowMove(const Edge& e, uint64_t m) {
    return (m * e.adx - e.e0 + e.ady) / e.ady; // ceil((m * adx + 1 - e0) / ady)
}

// The column the walk records in the row n rows away from the start.
int64_t columnAt(const Edge& e, uint64_t n) {
    switch (e.walk) {
    case Walk::vertical:
        return e.x0;
    case Walk::rowMajor:
        return rowMajorColumn(e, n);
    case Walk::leading: // the column at which the walk enters the row
        return n == 0 ? e.x0 : e.x0 + e.sx * static_cast<int64_t>(stepsToRowMove(e, n));
    case Walk::trailing: // the column of the step that leaves the row; x1 in the last row
        return n == e.ady ? e.x1 : e.x0 + e.sx * static_cast<int64_t>(stepsToRowMove(e, n + 1));
    }
    return e.x0;
}

Edge makeEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Edge e{};
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    const int64_t dx = e.x1 - e.x0, dy = e.y1 - e.y0;
    e.sx = dx < 0 ? -1 : 1;
    e.adx = static_cast<uint64_t>(std::llabs(dx));
    e.ady = static_cast<uint64_t>(std::llabs(dy));
    if (dx == 0) {
        e.walk = Walk::vertical;
    } else if (e.ady >= e.adx) { // a 45-degree edge is row-major
        e.walk = Walk::rowMajor;
        e.e0 = halfStep(dy, e.ady);
    } else { // horizontal edges are column-major
        e.walk = ((dx > 0) == (dy > 0) && dy != 0) ? Walk::leading : Walk::trailing;
        e.e0 = halfStep(dx, e.adx);
    }
    return e;
}

// Up to this many steps an edge is walked step by step, as the error-term walk goes; longer
// ones take the per-row evaluation above, which gives the same columns.
constexpr uint64_t kSteppedEdgeLength = 4096;

// The error-term walk itself, recording into table the rows that lie within it.
void walkSteps(std::array<int32_t, kEdgeRows>& table, const Edge& e) {
    auto record = [&](int64_t y, int64_t x) {
        if (y >= 0 && y < kEdgeRows) table[static_cast<std::size_t>(y)] = static_cast<int32_t>(x);
    };
    const int64_t sy = e.y1 < e.y0 ? -1 : 1;
    const auto adx = static_cast<int64_t>(e.adx), ady = static_cast<int64_t>(e.ady);
    int64_t x = e.x0, y = e.y0, err = static_cast<int64_t>(e.e0);
    switch (e.walk) {
    case Walk::vertical:
        for (;; y += sy) {
            record(y, x);
            if (y == e.y1) break;
        }
        return;
    case Walk::rowMajor:
        record(y, x);
        for (int64_t i = 0; i < ady; ++i) {
            err += adx;
            if (err > ady) {
                x += e.sx;
                err -= ady;
            }
            y += sy;
            record(y, x);
        }
        return;
    case Walk::leading:
        record(y, x);
        for (int64_t i = 0; i < adx; ++i) {
            x += e.sx;
            err += ady;
            if (err > adx) {
                y += sy;
                err -= adx;
                record(y, x);
            }
        }
        return;
    case Walk::trailing:
        for (int64_t i = 0; i < adx; ++i) {
            x += e.sx;
            err += ady;
            if (err > adx) {
                record(y, x);
                y += sy;
                err -= adx;
            }
        }
        record(y, x);
        return;
    }
}

} // namespace

namespace {

void walkByRows(std::array<int32_t, kEdgeRows>& table, const Edge& e) {
    const int64_t first = std::max<int64_t>(std::min(e.y0, e.y1), 0);
    const int64_t last = std::min<int64_t>(std::max(e.y0, e.y1), kEdgeRows - 1);
    for (int64_t row = first; row <= last; ++row) {
        const auto n = static_cast<uint64_t>(std::llabs(row - e.y0));
        table[static_cast<std::size_t>(row)] = static_cast<int32_t>(columnAt(e, n));
    }
}

enum class EdgeWalk { byLength, steps, rows };

void walk(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1, EdgeWalk how) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    if (dx == 0 && dy == 0) return;
    const bool left = dy > 0 || (dy == 0 && dx < 0);
    auto& table = left ? edges.leftEdge : edges.rightEdge;
    if (left)
        edges.spanBottom = std::max(edges.spanBottom, y1);
    else
        edges.spanTop = std::min(edges.spanTop, y1);

    const Edge e = makeEdge(x0, y0, x1, y1);
    if (how == EdgeWalk::steps ||
        (how == EdgeWalk::byLength && e.adx + e.ady <= kSteppedEdgeLength))
        walkSteps(table, e);
    else
        walkByRows(table, e);
}

} // namespace

void walkEdge(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    walk(edges, x0, y0, x1, y1, EdgeWalk::byLength);
}

void walkEdgeSteps(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    walk(edges, x0, y0, x1, y1, EdgeWalk::steps);
}

void walkEdgeRows(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    walk(edges, x0, y0, x1, y1, EdgeWalk::rows);
}

bool buildEdgeTables(EdgeTables& edges, const ClipWindow& clip, const int32_t* polyX,
                     const int32_t* polyY, uint8_t polyCount) {
    if (polyCount > kMaxPolyVertices) return false;

    // Bounding-box reject; with fewer than two vertices only vertex 0 is looked at.
    const int n = std::max<int>(polyCount, 1);
    const auto [minX, maxX] = std::minmax_element(polyX, polyX + n);
    const auto [minY, maxY] = std::minmax_element(polyY, polyY + n);
    if (*minX > clip.clipXMax || *maxX < clip.clipXMin || *minY > clip.clipYMax ||
        *maxY < clip.clipYMin)
        return false;

    // Degenerate reject: every vertex, the closing one included, on one point.
    int i = 0;
    while (i < polyCount && polyX[i] == polyX[i + 1] && polyY[i] == polyY[i + 1]) ++i;
    if (i == polyCount) return false;

    edges.spanTop = polyY[0];
    edges.spanBottom = polyY[0];
    for (int k = 0; k < polyCount; ++k)
        walkEdge(edges, polyX[k], polyY[k], polyX[k + 1], polyY[k + 1]);

    // Vertical clip; the bounding box has left at least one row.
    edges.spanTop = std::max(edges.spanTop, clip.clipYMin);
    edges.spanBottom = std::min(edges.spanBottom, clip.clipYMax);
    return true;
}
