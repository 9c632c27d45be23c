#include "app/texture_lookup.h"

#include <filesystem>
#include <system_error>

// The data folder relative to the program's own folder, from the build's install layout.
#ifndef TEXSPIN_DATA_FROM_BIN
#define TEXSPIN_DATA_FROM_BIN "../share/texspin"
#endif

// The build folder, and the texture of the source tree it was built from.
#ifndef TEXSPIN_BUILD_DIR
#define TEXSPIN_BUILD_DIR ""
#define TEXSPIN_SOURCE_TEXTURE ""
#endif

namespace {

bool present(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

TextureLookup findTexture(const std::optional<std::string>& given, const std::string& installed) {
    if (given) return TextureLookup{*given, {*given}};
    TextureLookup lookup{kTextureName, {kTextureName}};
    if (present(kTextureName) || installed.empty()) return lookup;
    lookup.tried.push_back(installed);
    if (present(installed)) lookup.file = installed;
    return lookup;
}

std::string installedTexturePath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    const std::filesystem::path buildDir = TEXSPIN_BUILD_DIR;
    if (!buildDir.empty() && std::filesystem::equivalent(self.parent_path(), buildDir, ec))
        return TEXSPIN_SOURCE_TEXTURE;
    const std::filesystem::path data = self.parent_path() / TEXSPIN_DATA_FROM_BIN / kTextureName;
    return data.lexically_normal().string();
}
