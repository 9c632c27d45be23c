// Placeholder until the headless frame loop lands.
#include <iostream>

#include "driver/commands.h"

int runHeadless(const Options&) {
    std::cerr << "texspin: --headless is not available yet\n";
    return 1;
}
