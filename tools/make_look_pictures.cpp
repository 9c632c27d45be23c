// Draws one frame of the demo in a look at an output size, as the window's processor path
// shows it, into an RGBA PNG: for comparing the looks side by side (scripts/look-pictures.sh).
//
// Usage: make_look_pictures TEXTURE.pcx sharp|crt WIDTH HEIGHT SPIN_X SPIN_Y SPIN_Z OUT.png
//        [CROP_X CROP_Y CROP_WIDTH CROP_HEIGHT]
//        make_look_pictures --reference FRAME.png WIDTH HEIGHT OUT.png
// The crop, when given, is the part of the output written, at 1:1. --reference draws the CRT
// look of a 320 x 200 frame (a --dump or raw screenshot PNG) filling WIDTH x HEIGHT, pixel by
// pixel as the model's reference does: the yardstick for recordings in the look.
#include <png.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "driver/single_frame.h"
#include "frame/colours.h"
#include "image/pcx.h"
#include "image/png_writer.h"
#include "look/crt_picture.h"
#include "look/crt_reference.h"
#include "platform/cpu_scaler.h"
#include "platform/picture_layout.h"

namespace {

int drawReference(const char* framePath, int width, int height, const char* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (png_image_begin_read_from_file(&image, framePath)) {
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    }
    if (rgb.empty() || image.width != kScreenWidth || image.height != kScreenHeight ||
        width <= 0 || height <= 0) {
        std::cerr << "make_look_pictures: " << framePath << " is no 320 x 200 PNG\n";
        return 2;
    }
    std::vector<uint8_t> picture(std::size_t(width) * std::size_t(height) * 3);
    crt::drawReference(rgb.data(), width, height, {0, 0, width, height}, picture.data());
    png_image written{};
    written.version = PNG_IMAGE_VERSION;
    written.width = png_uint_32(width);
    written.height = png_uint_32(height);
    written.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&written, out, 0, picture.data(), 0, nullptr)) {
        std::cerr << "make_look_pictures: cannot write " << out << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--reference")
        return drawReference(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    if (argc != 9 && argc != 13) {
        std::cerr << "usage: make_look_pictures TEXTURE.pcx sharp|crt WIDTH HEIGHT SPIN_X SPIN_Y "
                     "SPIN_Z OUT.png [CROP_X CROP_Y CROP_WIDTH CROP_HEIGHT]\n";
        return 2;
    }
    const std::string look = argv[2];
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if ((look != "sharp" && look != "crt") || width <= 0 || height <= 0) {
        std::cerr << "make_look_pictures: bad look or size\n";
        return 2;
    }
    auto palette = std::make_unique<Palette>();
    auto texture = std::make_unique<Texture>();
    auto frame = std::make_unique<BackBuffer>();
    loadPcxPalette(argv[1], *palette);
    loadPcxTexture(argv[1], *texture);
    renderSingleFrame(*texture, std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]), *frame);

    // 0xAARRGGBB pixels, written as RGBA.
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const PictureLayout layout = layoutPicture(Scaler::sharp, 240, width, height);
    if (look == "sharp") {
        CpuScaler scaler;
        prepareCpuScaler(scaler, Scaler::sharp, 240, width, height);
        const auto colours = argbColours(*palette);
        scalePicture(scaler, frame->data(), colours.data(), 0xFF000000u,
                     reinterpret_cast<uint8_t*>(pixels.data()), std::ptrdiff_t{width} * 4);
    } else {
        auto crt = std::make_unique<CrtPicture>();
        prepareCrtPicture(*crt, width, height, {layout.x, layout.y, layout.width, layout.height},
                          CrtPixelFormat{});
        uint8_t rgb[768];
        for (int k = 0; k < 768; ++k) rgb[k] = expand6To8((*palette)[std::size_t(k)] & 63);
        drawCrtPicture(*crt, frame->data(), rgb, reinterpret_cast<uint8_t*>(pixels.data()),
                       std::ptrdiff_t{width} * 4);
    }
    int cropX = 0, cropY = 0, cropWidth = width, cropHeight = height;
    if (argc == 13) {
        cropX = std::atoi(argv[9]);
        cropY = std::atoi(argv[10]);
        cropWidth = std::atoi(argv[11]);
        cropHeight = std::atoi(argv[12]);
        if (cropX < 0 || cropY < 0 || cropWidth <= 0 || cropHeight <= 0 ||
            cropX + cropWidth > width || cropY + cropHeight > height) {
            std::cerr << "make_look_pictures: the crop is not inside the picture\n";
            return 2;
        }
    }
    PngImage image;
    image.width = static_cast<uint32_t>(cropWidth);
    image.height = static_cast<uint32_t>(cropHeight);
    image.pixels = PngPixels::rgba;
    std::vector<uint8_t> row(static_cast<std::size_t>(cropWidth) * 4);
    std::string error;
    const bool written = writePngFile(argv[8], image, [&](uint32_t y) {
        const uint32_t* from = pixels.data() + (std::size_t(cropY) + y) * std::size_t(width) + cropX;
        for (int x = 0; x < cropWidth; ++x) {
            row[std::size_t(x) * 4 + 0] = static_cast<uint8_t>(from[x] >> 16);
            row[std::size_t(x) * 4 + 1] = static_cast<uint8_t>(from[x] >> 8);
            row[std::size_t(x) * 4 + 2] = static_cast<uint8_t>(from[x]);
            row[std::size_t(x) * 4 + 3] = 255;
        }
        return row.data();
    }, error);
    if (!written) {
        std::cerr << "make_look_pictures: " << error << '\n';
        return 1;
    }
    return 0;
}
