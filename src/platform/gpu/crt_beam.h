#pragma once

#include <vector>

// The CRT look's beam light (crt::beamLight of look/crt_model.h) for the graphics processor's
// shader, worked out once per picture height: for every channel value 0..255 (across) in every
// row of a band rows tall (row rows (rows - 1) / 2 + row, for rows from 1 to the tallest band
// of the picture), 256 floats a row. keys is set to the number of rows.
std::vector<float> crtBeamTable(int pictureHeight, int& keys);
