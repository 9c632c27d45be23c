// Placeholder until the frame command and the headless loop land.
#include <iostream>

#include "driver/commands.h"

int runFrameCommand(const Options&) {
    std::cerr << "texspin: --frame is not available yet\n";
    return 1;
}

int runHeadless(const Options&) {
    std::cerr << "texspin: --headless is not available yet\n";
    return 1;
}
