#pragma once

// What is known of the terminal's screen: its size in cells and, where the terminal tells, the
// size of one cell in pixels (0 when unknown: cells are then taken as twice as tall as wide).
struct TerminalGeometry {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;  // pixels
    int cellHeight = 0; // pixels
};
