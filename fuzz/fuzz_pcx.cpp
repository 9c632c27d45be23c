// Arbitrary bytes as the texture file, loaded exactly as the demo loads it. The buffers are
// separate heap blocks of their exact sizes, so any store outside them is caught by
// AddressSanitizer; a decoder that does not finish is caught by libFuzzer's timeout. The
// texture warning's diagnosis looks at the same bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "image/pcx.h"
#include "image/pcx_diagnosis.h"

namespace {

const std::string& fixturePath() {
    static const std::string path =
        "/tmp/texspin-fuzz-pcx-" + std::to_string(static_cast<long>(getpid())) + ".pcx";
    return path;
}

struct Loaded {
    std::unique_ptr<Palette> palette = std::make_unique<Palette>();
    std::unique_ptr<Texture> texture = std::make_unique<Texture>();
    int paletteResult = 0;
    int textureResult = 0;
};

Loaded load(const char* path) {
    Loaded l;
    l.palette->fill(0);
    l.texture->fill(0);
    l.paletteResult = loadPcxPalette(path, *l.palette);
    l.textureResult = loadPcxTexture(path, *l.texture);
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fixturePath().c_str();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    const Loaded first = load(path);
    const Loaded second = load(path);

    // Same file, same result.
    if (first.paletteResult != second.paletteResult || *first.palette != *second.palette ||
        first.textureResult != second.textureResult || *first.texture != *second.texture)
        std::abort();
    // The colour table is found exactly when the file holds one; the texture always opens.
    if (first.paletteResult != (size >= 768 ? 1 : 0) || first.textureResult != 1) std::abort();
    for (uint8_t v : *first.palette)
        if (v > 63) std::abort();
    // The warning's diagnosis reads any file too, and names a problem of every file too short
    // to hold a colour table.
    const PcxDiagnosis diagnosis = diagnosePcxFile(path);
    if (!diagnosis.opened || (size < 768 && diagnosis.problems.empty())) std::abort();
    return 0;
}
