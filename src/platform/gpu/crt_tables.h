#pragma once

#include <cstdint>
#include <vector>

// The CRT look's tables for the graphics processor's shader (look/crt.frag), worked out on
// the processor from the model (look/crt_model.h) once per picture size, so that the shader
// does no integer division and no sum over a band per pixel.

// The lines of a table texture: kCrtTableWide entries to a row.
inline constexpr int kCrtTableWide = 1024;

// The beam's light (crt::beamLight) for every channel value 0..255 (across) in every row of a
// band rows tall (row rows (rows - 1) / 2 + row, for rows from 1 to the tallest band of a
// picture pictureHeight rows tall), 256 floats a row. keys is set to the number of rows.
std::vector<float> crtBeamTable(int pictureHeight, int& keys);

// For each column of a picture pictureWidth wide (crt::columnAt): its first source column
// (-1: black before the frame) and the next one's weight (0..256), two numbers each, padded
// to whole rows of kCrtTableWide.
std::vector<int16_t> crtColumnTable(int pictureWidth);

// For each row of a picture pictureHeight tall (crt::rowAt): its source row and its key into
// the beam table, two numbers each, padded to whole rows of kCrtTableWide.
std::vector<int16_t> crtRowTable(int pictureHeight);
