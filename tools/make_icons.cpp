// Makes the program's icons from the demo's texture: the textured square as the demo draws it,
// at the sizes desktops look for, in a freedesktop icon theme tree.
//
// Usage: make_icons TEXTURE.pcx OUTPUT_DIR [WINDOW_ICON.cpp]
// writes OUTPUT_DIR/hicolor/<N>x<N>/apps/texspin.png for N = 16 22 24 32 48 64 128 256, and
// with WINDOW_ICON.cpp the window's icon as the definition that icon/window_icon.h declares.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "icon/icon.h"
#include "icon/window_icon.h"
#include "image/pcx.h"
#include "image/pcx_diagnosis.h"

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Loaded {
    Palette palette{};
    Texture texture{};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: make_icons TEXTURE.pcx OUTPUT_DIR [WINDOW_ICON.cpp]\n";
        return 2;
    }
    const std::string textureFile = argv[1];
    const std::filesystem::path outDir = argv[2];

    const auto loaded = std::make_unique<Loaded>();
    if (loadPcxPalette(textureFile.c_str(), loaded->palette) == 0 ||
        loadPcxTexture(textureFile.c_str(), loaded->texture) == 0) {
        std::cerr << "make_icons: cannot load the texture '" << textureFile
                  << "': " << pcxOpenFailure(textureFile.c_str()) << '\n';
        return 1;
    }

    for (const int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = outDir / "hicolor" / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::cerr << "make_icons: cannot create '" << dir.string() << "': " << ec.message()
                      << '\n';
            return 1;
        }
        std::string error;
        const RgbaImage icon = makeSquareIcon(loaded->texture, loaded->palette, size);
        if (!writeRgbaPng((dir / "texspin.png").string(), icon, error)) {
            std::cerr << "make_icons: " << error << '\n';
            return 1;
        }
    }
    if (argc == 4) {
        const RgbaImage icon = makeSquareIcon(loaded->texture, loaded->palette, kWindowIconSize);
        std::string error;
        if (!writeWindowIconSource(argv[3], icon, error)) {
            std::cerr << "make_icons: " << error << '\n';
            return 1;
        }
    }
    return 0;
}
