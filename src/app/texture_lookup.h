#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/frame_loop.h"

// The texture file the loaders are given, and every place that was looked at to choose it.
struct TextureLookup {
    std::string file;               // passed unchanged to both loaders
    std::vector<std::string> tried; // in the order they were looked at; file is the last
};

// --texture (given) always wins. Otherwise "s_brivel.pcx" in the current folder, passed as that
// relative name; when there is none, the installed copy (installed, empty when unknown). When
// neither is there the loaders get "s_brivel.pcx" and fail, and tried names both places.
TextureLookup findTexture(const std::optional<std::string>& given, const std::string& installed);

// The copy that comes with the running program. A program in the folder it was built in (as
// build/texspin) takes the texture of the source tree it was built from; an installed one takes
// the data folder relative to its own folder that the build's install layout gives. Empty
// when the program cannot find itself.
std::string installedTexturePath();
