// Reads the screen of a terminal captured with `tmux capture-pane -e -p` and finds the pass of
// the demo it shows: the frame of that pass, area-averaged over the picture's cells, must be
// the colours of the cells (in 256 and 16 colours, the nearest of the standard palette).
//
//   cell_check TEXTURE SEED MODE COLUMNS ROWS CAPTURE MAX_PASS
// MODE is truecolor, 256 or 16. Prints "pass N matched M of K halves" for the best pass; exit
// status 0 when at least 98 % of the half-cells match, 1 when none does, 2 on bad input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/frame_loop.h"
#include "frame/colours.h"
#include "platform/terminal/encoder.h"
#include "support/frame_keeper.h"

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The standard xterm colours, written out here on their own.
Rgb xtermColour(int index) {
    static const int system[16][3] = {
        {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
        {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    if (index < 16)
        return {double(system[index][0]), double(system[index][1]), double(system[index][2])};
    if (index < 232) {
        const int levels[6] = {0, 95, 135, 175, 215, 255};
        const int k = index - 16;
        return {double(levels[k / 36]), double(levels[k / 6 % 6]), double(levels[k % 6])};
    }
    const double grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
}

double distance2(const Rgb& a, const Rgb& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// One cell as captured: its upper and lower colours (what the half block shows).
struct Cell {
    bool set = false;
    int fg = -1, bg = -1; // palette indices, or -1 for the default / -2 for true colour
    Rgb fgRgb, bgRgb;
    std::string text;
};

std::vector<std::vector<Cell>> parseCapture(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<Cell>> screen;
    std::string line;
    int fg = -1, bg = -1;
    Rgb fgRgb, bgRgb;
    while (std::getline(in, line)) {
        std::vector<Cell> row;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t end = line.find('m', i);
                if (end == std::string::npos) break;
                std::vector<int> p;
                std::stringstream ss(line.substr(i + 2, end - i - 2));
                std::string item;
                while (std::getline(ss, item, ';'))
                    p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
                if (p.empty()) p.push_back(0);
                for (std::size_t k = 0; k < p.size(); ++k) {
                    const int v = p[k];
                    if (v == 0)
                        fg = bg = -1;
                    else if (v == 39)
                        fg = -1;
                    else if (v == 49)
                        bg = -1;
                    else if (v >= 30 && v <= 37)
                        fg = v - 30;
                    else if (v >= 90 && v <= 97)
                        fg = v - 90 + 8;
                    else if (v >= 40 && v <= 47)
                        bg = v - 40;
                    else if (v >= 100 && v <= 107)
                        bg = v - 100 + 8;
                    else if ((v == 38 || v == 48) && k + 1 < p.size()) {
                        int& which = v == 38 ? fg : bg;
                        Rgb& rgb = v == 38 ? fgRgb : bgRgb;
                        if (p[k + 1] == 5 && k + 2 < p.size()) {
                            which = p[k + 2];
                            k += 2;
                        } else if (p[k + 1] == 2 && k + 4 < p.size()) {
                            which = -2;
                            rgb = {double(p[k + 2]), double(p[k + 3]), double(p[k + 4])};
                            k += 4;
                        }
                    }
                }
                i = end + 1;
                continue;
            }
            // One character, UTF-8.
            const unsigned char c = static_cast<unsigned char>(line[i]);
            const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            Cell cell;
            cell.set = true;
            cell.text = line.substr(i, length);
            cell.fg = fg;
            cell.bg = bg;
            cell.fgRgb = fg >= 0 ? xtermColour(fg) : fgRgb;
            cell.bgRgb = bg >= 0 ? xtermColour(bg) : bgRgb;
            row.push_back(cell);
            i += length;
        }
        screen.push_back(row);
    }
    return screen;
}

// The average colour of the frame over [x0, x1) x [y0, y1), pixels weighted by their part
// inside.
Rgb average(const BackBuffer& frame, const Palette& palette, double x0, double x1, double y0,
            double y1) {
    Rgb sum;
    double area = 0;
    for (int y = static_cast<int>(std::floor(y0)); y < std::ceil(y1); ++y) {
        const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (int x = static_cast<int>(std::floor(x0)); x < std::ceil(x1); ++x) {
            const double w = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            const int index = frame[static_cast<std::size_t>(y) * kScreenWidth + x];
            const double weight = w * h;
            sum.r += weight * expand6To8(palette[3 * index] & 63);
            sum.g += weight * expand6To8(palette[3 * index + 1] & 63);
            sum.b += weight * expand6To8(palette[3 * index + 2] & 63);
            area += weight;
        }
    }
    return {sum.r / area, sum.g / area, sum.b / area};
}

// Whether the colour shown stands for the average: in true colour within rounding, in 256
// and 16 colours no farther from it than the nearest colour of the palette, give or take.
bool matches(const Rgb& shown, int index, const Rgb& want, const std::string& mode) {
    if (mode == "truecolor")
        return index == -2 && std::abs(shown.r - want.r) <= 1.5 &&
               std::abs(shown.g - want.g) <= 1.5 && std::abs(shown.b - want.b) <= 1.5;
    if (index < 0) return false;
    const int first = mode == "256" ? 16 : 0;
    const int last = mode == "256" ? 255 : 15;
    if (index < first || index > last) return false;
    double best = 1e18;
    for (int k = first; k <= last; ++k) best = std::min(best, distance2(xtermColour(k), want));
    return std::sqrt(distance2(shown, want)) <= std::sqrt(best) + 2.0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: cell_check TEXTURE SEED MODE COLUMNS ROWS CAPTURE MAX_PASS\n";
        return 2;
    }
    const std::string mode = argv[3];
    const TerminalMode terminalMode = mode == "truecolor" ? TerminalMode::truecolor
                                      : mode == "256"     ? TerminalMode::color256
                                                          : TerminalMode::color16;
    TerminalGeometry geometry;
    geometry.columns = std::atoi(argv[4]);
    geometry.rows = std::atoi(argv[5]);
    const TerminalLayout layout = layoutTerminalPicture(terminalMode, geometry);
    if (layout.tooSmall) {
        std::cerr << "cell_check: the layout is too small\n";
        return 2;
    }
    const auto screen = parseCapture(argv[6]);

    FrameKeeper recorder;
    recorder.keyAfter = static_cast<std::size_t>(std::atoi(argv[7])) + 1;
    FrameLoopConfig config;
    config.textureFile = argv[1];
    config.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto state = std::make_unique<FrameLoopState>();
    runFrameLoop(recorder, *state, config);

    int bestPass = -1, bestMatched = -1;
    const int halves = 2 * layout.columns * layout.rows;
    for (std::size_t pass = 0; pass < recorder.frames.size(); ++pass) {
        int matched = 0;
        for (int r = 0; r < layout.rows; ++r) {
            const int row = layout.row + r;
            for (int c = 0; c < layout.columns; ++c) {
                const int column = layout.column + c;
                if (row >= static_cast<int>(screen.size()) ||
                    column >= static_cast<int>(screen[row].size()))
                    continue;
                const Cell& cell = screen[row][column];
                const double x0 = 320.0 * c / layout.columns, x1 = 320.0 * (c + 1) / layout.columns;
                for (int half = 0; half < 2; ++half) {
                    const double y0 = 200.0 * (2 * r + half) / (2 * layout.rows);
                    const double y1 = 200.0 * (2 * r + half + 1) / (2 * layout.rows);
                    const Rgb want =
                        average(recorder.frames[pass], recorder.palette, x0, x1, y0, y1);
                    // The upper half block shows the foreground above, the background below;
                    // a space the background in both.
                    const bool upper = cell.text == "\xe2\x96\x80";
                    const bool useFg = upper ? half == 0 : cell.text == "\xe2\x96\x88";
                    if (useFg ? matches(cell.fgRgb, cell.fg, want, mode)
                              : matches(cell.bgRgb, cell.bg, want, mode))
                        ++matched;
                }
            }
        }
        if (matched > bestMatched) {
            bestMatched = matched;
            bestPass = static_cast<int>(pass);
        }
    }
    std::cout << "pass " << bestPass << " matched " << bestMatched << " of " << halves
              << " halves\n";
    return bestMatched * 100 >= halves * 98 ? 0 : 1;
}
