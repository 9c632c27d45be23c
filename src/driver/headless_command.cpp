// texspin --headless --frames N [--seed S] [--dump DIR]: the frame loop without a window.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "driver/commands.h"
#include "driver/frame_loop.h"
#include "platform/headless_platform.h"

namespace {

// A missing dump folder is created (with its parents); an existing one must be a writable
// folder. Frames already in it are overwritten.
bool prepareDumpDir(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the dump folder '" + dir + "': " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "the dump folder '" + dir + "' is not a folder";
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "the dump folder '" + dir + "' is not writable";
        return false;
    }
    return true;
}

} // namespace

int runHeadless(const Options& options) {
    std::string error;
    if (!options.dumpDir.empty() && !prepareDumpDir(options.dumpDir, error)) {
        std::cerr << "texspin: " << error << '\n';
        return 2;
    }
    HeadlessPlatform platform(options.frames, options.dumpDir);
    FrameLoopConfig config;
    config.textureFile = options.texture;
    config.textureTried = options.textureTried;
    config.seed = options.seed;
    runFrameLoop(platform, config, std::cerr);
    if (!platform.error.empty()) {
        std::cerr << "texspin: " << platform.error << '\n';
        return 1;
    }
    return 0;
}
