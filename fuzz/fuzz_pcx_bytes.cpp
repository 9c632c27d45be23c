// Arbitrary bytes as the texture file, decoded from memory as the loaders decode a file: no
// file system in the way, so many more inputs a second than fuzz_pcx. The buffers are separate
// heap blocks of their exact sizes, so any store outside them is caught by AddressSanitizer; a
// decoder that does not finish is caught by libFuzzer's timeout.
#include <cstdlib>
#include <memory>
#include <span>

#include "image/pcx.h"
#include "image/pcx_diagnosis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    const auto palette = std::make_unique<Palette>();
    const auto texture = std::make_unique<Texture>();
    palette->fill(0xFF);
    // The colour table is found exactly when the file holds one, and holds 6-bit values.
    const int found = decodePcxPalette(file, *palette);
    if (found != (size >= 768 ? 1 : 0)) std::abort();
    if (found)
        for (uint8_t v : *palette)
            if (v > 63) std::abort();
    decodePcxTexture(file, *texture);
    // The warning's diagnosis reads the same bytes, and names a problem of every file too short
    // to hold a colour table.
    const PcxDiagnosis diagnosis = diagnosePcxBytes(file);
    if (!diagnosis.opened || (size < 768 && diagnosis.problems.empty())) std::abort();
    return 0;
}
