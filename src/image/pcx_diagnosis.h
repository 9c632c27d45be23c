#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What stands between a file and the texture the demo means to read from it: a 128 x 128 PCX
// of 8 bits in one plane, run-length encoded, with a 256-colour table at its end. The loaders
// take any file as it is and never look at its header; this only looks, and says in a user's
// words what is wrong and what the loaders will make of it.
struct PcxDiagnosis {
    bool opened = false;
    std::string openFailure;           // when not opened: why ("there is no such file")
    std::vector<std::string> problems; // each: what is wrong and what follows; none: as meant
};

PcxDiagnosis diagnosePcxFile(const char* fileName);
// The same for a whole file's bytes in memory (always opened).
PcxDiagnosis diagnosePcxBytes(std::span<const uint8_t> file);

// Why the file cannot be opened for reading as a texture; empty when it can.
std::string pcxOpenFailure(const char* fileName);
