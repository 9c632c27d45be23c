#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/buffers.h"
#include "image/pcx.h"

using Bytes = std::vector<uint8_t>;

// A path for a scratch file of this test process; name tells the files of one process apart.
inline std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "texspin-" + std::to_string(static_cast<long>(getpid())) + "-" +
           name;
}

inline std::string writeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = tempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return path;
    if (!bytes.empty()) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
    return path;
}

inline Bytes readFile(const std::string& path) {
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// Both loaders on one file, as the demo runs them, into zero-filled buffers.
struct Loaded {
    Palette palette{};
    Texture texture{};
    int paletteResult = 0;
    int textureResult = 0;
};

// The decoders on the file's bytes in memory agree with them.
inline Loaded loadBoth(const std::string& path) {
    Loaded l;
    l.paletteResult = loadPcxPalette(path.c_str(), l.palette);
    l.textureResult = loadPcxTexture(path.c_str(), l.texture);
    if (l.textureResult == 1) {
        const Bytes bytes = readFile(path);
        Loaded m;
        m.paletteResult = decodePcxPalette(bytes, m.palette);
        decodePcxTexture(bytes, m.texture);
        EXPECT_EQ(m.paletteResult, l.paletteResult) << path;
        EXPECT_EQ(m.palette, l.palette) << path;
        EXPECT_EQ(m.texture, l.texture) << path;
    }
    return l;
}
