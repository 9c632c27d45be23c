#pragma once

#include <array>
#include <string_view>
#include <utility>

// The rows a VGA monitor shows the 320 columns' picture as: 4:3, each pixel 6/5 as tall as
// wide.
inline constexpr int kMonitorPictureHeight = 240;

// How the 320 x 200 picture fills a window.
enum class Scaler {
    sharp,   // every pixel the same size: whole factors up, then smoothly down to the exact size
    nearest, // straight to the size, nearest-neighbour: rows of uneven height
    integer, // every row the same whole number of lines, width sharp; black around
};

inline constexpr std::array<std::pair<std::string_view, Scaler>, 3> kScalerNames = {{
    {"sharp", Scaler::sharp},
    {"nearest", Scaler::nearest},
    {"integer", Scaler::integer},
}};

// Where the picture goes in an output of outputWidth x outputHeight pixels, the rest black.
// With factorX and factorY of 1 or more the frame is first scaled up nearest-neighbour to an
// intermediate picture of 320 factorX x 200 factorY, which is then filtered linearly to the
// target; with 0 it goes straight to the target, nearest-neighbour.
struct PictureLayout {
    int x = 0, y = 0, width = 0, height = 0;
    int factorX = 0, factorY = 0;
};

// The largest rectangle of the shape pictureWidth : pictureHeight that fits an output of
// outputWidth x outputHeight pixels, its sizes rounded down, centred (halves to the left and
// top); factorX and factorY 0. Nothing (all 0) where a size is 0 or less.
PictureLayout letterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);

// The layout for a picture shown pictureHeight rows tall for its 320 columns (240: the 4:3 of
// a VGA monitor; 200: square pixels). sharp and nearest fill the largest rectangle of that
// shape, centred; integer picks the largest whole number of lines per row that fits (falling
// back to sharp when not even one does), the width that keeps the shape at that height.
PictureLayout layoutPicture(Scaler scaler, int pictureHeight, int outputWidth, int outputHeight);
