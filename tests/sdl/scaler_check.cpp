// Checks a screenshot of the texspin window (binary PPM, any size, 4:3 picture) taken with
// --scaler NAME against the frames the frame loop draws for the texture and seed:
//   - outside the picture the window is black;
//   - sampled at the centres of the frame's pixels, it is one of the loop's frames;
//   - nearest: every pixel is a palette colour;
//   - integer: every row of the frame is the same whole number of identical lines, and across,
//     the columns are sharp (as below);
//   - sharp: both ways, between two frame pixels of clearly different colour there is at most
//     one blended line, and the edge (found to a fraction of a line from the blend) lies where
//     pixels of equal size put it: every row and column is the same height and width.
//
//   scaler_check SHOT.ppm TEXTURE SEED MAX_FRAMES sharp|nearest|integer
//
// Exit status 0: matched; 1: no match (the reason on stderr); 2: bad arguments or input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame_match.h"
#include "platform/picture_layout.h"

namespace {

int channel(uint32_t rgb, int c) {
    return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF);
}

// One line of the screenshot across the picture (a row, or a column read downwards).
struct Line {
    const Image* image;
    bool vertical;
    int fixed; // the column of a vertical line, the row of a horizontal one
    uint32_t operator[](int i) const {
        return vertical ? image->at(fixed, i) : image->at(i, fixed);
    }
};

// Checks the edge between two frame pixels of colours a and b along a line: origin and cell
// give where pixel k of the frame starts (origin + k cell) in the line. Returns false with the
// reason when there is more than one blended pixel or the edge is out of place.
bool sharpEdge(const Line& line, double edge, double cell, uint32_t a, uint32_t b,
               std::string& why) {
    // The pixels whose centres lie within half a frame pixel of the edge: only a and b (and
    // their blend) can reach them.
    const int first = static_cast<int>(std::ceil(edge - cell / 2 - 0.5));
    const int last = static_cast<int>(std::floor(edge + cell / 2 - 0.5 - 1e-9));
    int c = 0; // the channel in which a and b differ most
    for (int k = 1; k < 3; ++k)
        if (std::abs(channel(a, k) - channel(b, k)) > std::abs(channel(a, c) - channel(b, c)))
            c = k;
    int i = first;
    while (i <= last && line[i] == a) ++i;
    double found = i;
    if (i <= last && line[i] != b) {
        // A blend: the share of a in it is how much of the pixel lies before the edge.
        const double share = static_cast<double>(channel(line[i], c) - channel(b, c)) /
                             (channel(a, c) - channel(b, c));
        found += std::clamp(share, 0.0, 1.0);
        ++i;
    }
    while (i <= last && line[i] == b) ++i;
    char text[200];
    if (i <= last) {
        std::snprintf(text, sizeof text,
                      "between #%06x and #%06x near %.2f: #%06x at %d is a second blended pixel", a,
                      b, edge, line[i], i);
        why = text;
        return false;
    }
    if (std::abs(found - edge) > 0.3) {
        std::snprintf(text, sizeof text,
                      "the edge between #%06x and #%06x is at %.2f, not %.2f as with pixels of "
                      "one size",
                      a, b, found, edge);
        why = text;
        return false;
    }
    return true;
}

bool clearlyDifferent(uint32_t a, uint32_t b) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(channel(a, c) - channel(b, c)));
    return most >= 48;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: scaler_check SHOT.ppm TEXTURE SEED MAX_FRAMES sharp|nearest|integer\n";
        return 2;
    }
    Image shot;
    if (!readPpm(argv[1], shot)) {
        std::cerr << "scaler_check: cannot read the screenshot " << argv[1] << '\n';
        return 2;
    }
    const std::string name = argv[5];
    Scaler scaler;
    if (name == "sharp")
        scaler = Scaler::sharp;
    else if (name == "nearest")
        scaler = Scaler::nearest;
    else if (name == "integer")
        scaler = Scaler::integer;
    else
        return 2;

    RecordingPlatform platform;
    auto state = std::make_unique<FrameLoopState>();
    startLoop(platform, *state, argv[2], argv[3]);
    const long maxFrames = std::strtol(argv[4], nullptr, 10);
    const std::set<uint32_t> colours = paletteColours(platform.palette);

    const PictureLayout picture = layoutPicture(scaler, 240, shot.width, shot.height);
    const double cellX = picture.width / double{kScreenWidth};
    const double cellY = picture.height / double{kScreenHeight};
    std::printf("scaler_check: %dx%d window, picture %dx%d at (%d, %d), %.3f x %.3f a pixel\n",
                shot.width, shot.height, picture.width, picture.height, picture.x, picture.y, cellX,
                cellY);

    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                                y < picture.y + picture.height;
            const uint32_t p = shot.at(x, y);
            if (!inside && p != 0) {
                std::fprintf(stderr, "scaler_check: (%d, %d) outside the picture is #%06x\n", x, y,
                             p);
                return 1;
            }
            if (inside && scaler == Scaler::nearest && !colours.count(p)) {
                std::fprintf(stderr, "scaler_check: (%d, %d) is #%06x, not a palette colour\n", x,
                             y, p);
                return 1;
            }
        }

    // The frame's pixels, read at their centres.
    auto centreX = [&](int x) { return picture.x + static_cast<int>((x + 0.5) * cellX); };
    auto centreY = [&](int y) { return picture.y + static_cast<int>((y + 0.5) * cellY); };
    std::vector<uint32_t> sampled(std::size_t{kScreenWidth} * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            sampled[static_cast<std::size_t>(y * kScreenWidth + x)] =
                shot.at(centreX(x), centreY(y));

    const long matched = findFrame(platform, *state, sampled, maxFrames);
    if (matched < 0) {
        std::cerr << "scaler_check: sampled at pixel centres the window shows none of the first "
                  << maxFrames << " frames\n";
        return 1;
    }
    const BackBuffer& frame = platform.lastFrame();
    auto colourAt = [&](int x, int y) {
        return colourOf(platform.palette, frame[static_cast<std::size_t>(y * kScreenWidth + x)]);
    };

    std::string why;
    int edges = 0;
    if (scaler == Scaler::integer) {
        const int lines = picture.height / kScreenHeight;
        if (lines * kScreenHeight != picture.height) {
            std::cerr << "scaler_check: the picture is " << picture.height
                      << " lines tall, not a whole number of lines a row\n";
            return 1;
        }
        for (int y = 0; y < kScreenHeight; ++y)
            for (int j = 1; j < lines; ++j)
                for (int x = picture.x; x < picture.x + picture.width; ++x)
                    if (shot.at(x, picture.y + y * lines + j) !=
                        shot.at(x, picture.y + y * lines)) {
                        std::fprintf(stderr, "scaler_check: row %d: line %d differs at column %d\n",
                                     y, j, x);
                        return 1;
                    }
    }
    if (scaler != Scaler::nearest) {
        // Across: every edge between clearly different neighbours in a row, down the middle
        // of the row's lines.
        for (int y = 0; y < kScreenHeight; ++y) {
            const Line line{&shot, false, centreY(y)};
            for (int x = 0; x + 1 < kScreenWidth; ++x) {
                const uint32_t a = colourAt(x, y), b = colourAt(x + 1, y);
                if (!clearlyDifferent(a, b)) continue;
                ++edges;
                if (!sharpEdge(line, picture.x + (x + 1) * cellX, cellX, a, b, why)) {
                    std::cerr << "scaler_check: row " << y << ": " << why << '\n';
                    return 1;
                }
            }
        }
    }
    if (scaler == Scaler::sharp) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Line line{&shot, true, centreX(x)};
            for (int y = 0; y + 1 < kScreenHeight; ++y) {
                const uint32_t a = colourAt(x, y), b = colourAt(x, y + 1);
                if (!clearlyDifferent(a, b)) continue;
                ++edges;
                if (!sharpEdge(line, picture.y + (y + 1) * cellY, cellY, a, b, why)) {
                    std::cerr << "scaler_check: column " << x << ": " << why << '\n';
                    return 1;
                }
            }
        }
    }
    std::printf("scaler_check: the window shows frame %ld (%d edges checked)\n", matched, edges);
    return 0;
}
