/*
 * Turns a frame and its 256 colours into a 32-bit picture of the asked size, through the CRT
 * tables or the sharp scaler depending on the look. Both paths write into one pixel buffer that
 * lives as long as the program, so the returned pointer belongs to this code and the next drawn
 * picture overwrites it.
 */
#include "platform/web/view_picture.h"

#include <memory>
#include <vector>

#include "look/crt_picture.h"
#include "platform/cpu_scaler.h"
#include "platform/picture_layout.h"

namespace {

// The tables of the last size and look, kept for the next frame.
struct ViewPicture {
    CpuScaler sharp;
    CrtPicture crt;
    int crtWidth = 0, crtHeight = 0;
    std::vector<uint32_t> pixels;
};

} // namespace

const uint32_t* drawViewPicture(const BackBuffer& frame, const std::array<uint32_t, 256>& colours,
                                int width, int height, Look look) {
    static const auto view = std::make_unique<ViewPicture>();
    // Checked before the casts below, which would turn a negative size into a huge one.
    if (width <= 0 || height <= 0) return nullptr;
    view->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto* out = reinterpret_cast<uint8_t*>(view->pixels.data());
    const std::ptrdiff_t pitch = std::ptrdiff_t{width} * 4;
    const PictureLayout layout = layoutPicture(Scaler::sharp, kMonitorPictureHeight, width, height);
    if (look == Look::crt) {
        // The CRT tables depend on the size alone here, so they are rebuilt only when it changes.
        if (view->crtWidth != width || view->crtHeight != height) {
            // The bytes in memory red, green, blue, alpha: a little-endian word's low byte first.
            CrtPixelFormat format;
            format.redShift = 0;
            format.greenShift = 8;
            format.blueShift = 16;
            prepareCrtPicture(view->crt, width, height,
                              {layout.x, layout.y, layout.width, layout.height}, format);
            view->crtWidth = width;
            view->crtHeight = height;
        }
        std::array<uint8_t, 768> rgb{};
        // Red is the low byte: 0xFF332211 is unpacked as 0x11, 0x22, 0x33, and the alpha is left
        // out.
        for (std::size_t k = 0; k < colours.size(); ++k)
            for (std::size_t c = 0; c < 3; ++c)
                rgb[3 * k + c] = static_cast<uint8_t>(colours[k] >> (8 * c));
        drawCrtPicture(view->crt, frame.data(), rgb.data(), out, pitch);
    } else {
        prepareCpuScaler(view->sharp, Scaler::sharp, kMonitorPictureHeight, width, height);
        scalePicture(view->sharp, frame.data(), colours.data(), 0xFF000000u, out, pitch);
    }
    return view->pixels.data();
}
