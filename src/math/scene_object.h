#pragma once

#include <cstdint>

#include "math/mat3.h"

// The record that carries the square's texture and its orientation.
struct SceneObject {
    int32_t texWidth = 128;
    int32_t texHeight = 128;
    Mat3 orientation = kIdentity;    // object-to-view rotation; row r gives view coordinate r
    const uint8_t* texels = nullptr; // the texture, row stride 128
};
