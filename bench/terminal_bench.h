#pragma once

#include <cstdint>

// The Terminal part of the table: each encoder's time and bytes per frame over the frames of
// seed 7, against libchafa doing the same job in the same run. Adds to sink what it made.
void printTerminalTable(uint64_t& sink);
