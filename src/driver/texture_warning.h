#pragma once

#include <string>
#include <vector>

// The file name the demo has always read from the current folder.
inline constexpr const char* kTextureName = "s_brivel.pcx";

// The warning line for a texture that could not be loaded: the file, or, when several places
// were looked at, every one of them ("'s_brivel.pcx' in /home/me, '/usr/share/texspin/…'").
std::string textureWarning(const std::string& file, const std::vector<std::string>& tried,
                           const std::string& consequence);
