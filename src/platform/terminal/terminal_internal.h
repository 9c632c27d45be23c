#pragma once

#include <cstdint>
#include <string>

#include "frame/buffers.h"
#include "platform/terminal/terminal_picture.h"

// The parts of encodeTerminalFrame, one per kind of output.
void encodeTerminalCells(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out);
void encodeTerminalSixel(const TerminalLayout& layout, const BackBuffer& frame,
                         const Palette& palette, std::string& out);
void encodeTerminalKitty(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out);

// Appends "ESC [ row+1 ; column+1 H": the cursor to the 0-based cell.
void appendCursorTo(std::string& out, int row, int column);

// The sixel colour percentage (0..100) sent for an 8-bit component.
uint8_t sixelPercentOf(uint8_t component);

// Appends the decimal digits of v.
void appendDecimal(std::string& out, uint32_t v);
