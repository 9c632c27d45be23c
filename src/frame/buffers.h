#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The frame: 320 columns x 200 rows of palette indices, row stride 320.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
using BackBuffer = std::array<uint8_t, std::size_t{kScreenWidth} * kScreenHeight>;

// The texture: 128 rows of 128 palette indices; texel (u, v) is byte v * 128 + u.
inline constexpr int kTextureSize = 128;
using Texture = std::array<uint8_t, std::size_t{kTextureSize} * kTextureSize>;

// 256 entries of (red, green, blue), each a 6-bit intensity 0..63.
using Palette = std::array<uint8_t, 768>;
