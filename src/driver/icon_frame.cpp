#include "driver/icon_frame.h"

#include <memory>

#include "driver/single_frame.h"

namespace {

struct IconFrames {
    BackBuffer frame{};
    BackBuffer coverage{};
    Texture solid{};
};

} // namespace

RgbaImage makeSquareIcon(const Texture& texture, const Palette& palette, int size) {
    const auto frames = std::make_unique<IconFrames>();
    const auto& [spinX, spinY, spinZ] = kIconSpin;
    renderSingleFrame(texture, spinX, spinY, spinZ, frames->frame);
    // The same frame with every texel 1 marks the pixels the square covers, whatever colours
    // its texture has.
    frames->solid.fill(1);
    renderSingleFrame(frames->solid, spinX, spinY, spinZ, frames->coverage);
    return iconFromFrame(frames->frame, frames->coverage, palette, size);
}
