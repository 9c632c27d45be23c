#pragma once

#include <string>
#include <vector>

// The warning line for the texture file, empty when the demo reads it as meant. A file that
// cannot be opened is named with the reason, or, when several places were looked at, every one
// of them ("tried 's_brivel.pcx' in /home/me (there is no such file), '/usr/share/…' (…)"),
// followed by consequence ("running without it"). A file that opens but is not what the demo
// reads is named with each of its problems and what follows from it. The loaders draw the same
// either way; this only tells.
std::string textureWarning(const std::string& file, const std::vector<std::string>& tried,
                           const std::string& consequence);
