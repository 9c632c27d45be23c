#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

// The options of a command line given without the program's name; what parsing wrote to the
// error stream goes into errText when it is given.
inline ParsedOptions parseArgs(std::vector<const char*> args, std::string* errText = nullptr) {
    args.insert(args.begin(), "texspin");
    std::ostringstream out, err;
    ParsedOptions p = parseOptions(static_cast<int>(args.size()), args.data(), out, err);
    if (errText) *errText = err.str();
    return p;
}
