#pragma once

// How the picture looks: the frame's pixels sharp as they are, or as a VGA monitor's tube
// showed them (docs/crt.md).
enum class Look {
    sharp,
    crt,
};
