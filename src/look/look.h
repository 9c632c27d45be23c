#pragma once

#include <array>
#include <string_view>
#include <utility>

// How the picture looks: the frame's pixels sharp as they are, or as a VGA monitor's tube
// showed them (docs/crt.md).
enum class Look {
    sharp,
    crt,
};

inline constexpr std::array<std::pair<std::string_view, Look>, 2> kLookNames = {{
    {"sharp", Look::sharp},
    {"crt", Look::crt},
}};

// The other look: what the look key switches to.
constexpr Look otherLook(Look look) {
    return look == Look::sharp ? Look::crt : Look::sharp;
}
