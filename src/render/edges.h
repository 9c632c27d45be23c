#pragma once

#include <cstdint>

#include "render/render_types.h"

// The screen polygon's outline into the edge tables: for each row the first (leftEdge) and
// last (rightEdge) column of its span, and the rows spanTop..spanBottom it covers, clipped to
// the window's rows. Reads polyCount + 1 entries of polyX and polyY (the last repeats the
// first). Returns false, writing nothing, for a polygon outside the window, of fewer than two
// distinct points or of more than 8 vertices.
bool buildEdgeTables(EdgeTables& edges, const ClipWindow& clip, const int32_t* polyX,
                     const int32_t* polyY, uint8_t polyCount);

// Walks one edge from (x0, y0) to (x1, y1): records a column in every row of the edge that
// lies within the tables, into leftEdge for an edge going down or leftwards and into
// rightEdge for one going up or rightwards, and extends spanBottom or spanTop to y1.
void walkEdge(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The same walk step by step whatever the edge's length, and by per-row evaluation whatever
// its length: walkEdge takes the first for short edges and the second for long ones.
void walkEdgeSteps(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void walkEdgeRows(EdgeTables& edges, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
