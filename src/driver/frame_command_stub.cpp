// Placeholder until the frame command lands.
#include <iostream>

#include "driver/commands.h"

int runFrameCommand(const Options&) {
    std::cerr << "texspin: --frame is not available yet\n";
    return 1;
}
