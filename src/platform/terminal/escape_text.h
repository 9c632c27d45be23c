#pragma once

#include <cstdint>
#include <string>

// The pieces of text that escape sequences are written with.

// Appends the decimal digits of v.
void appendDecimal(std::string& out, uint32_t v);

// Appends "ESC [ row+1 ; column+1 H": the cursor to the 0-based cell.
void appendCursorTo(std::string& out, int row, int column);
