// texspin --headless --frames N [--seed S] [--dump DIR] [--record FILE]: the frame loop
// without a window.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/capture_options.h"
#include "app/commands.h"
#include "app/demo_loop.h"
#include "capture/capture_platform.h"
#include "capture/progress.h"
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

int runHeadless(const Options& options, RecordingPtr record) {
    std::string error;
    if (!options.dumpDir.empty() && !prepareDumpDir(options.dumpDir, error)) {
        std::cerr << "texspin: " << error << '\n';
        return 2;
    }
    HeadlessPlatform platform(options.frames, options.dumpDir);
    CapturePlatform capture(platform);
    capture.record = std::move(record);
    // Long runs that write files tell how far they are, on a terminal only.
    const bool writes = !options.dumpDir.empty() || !options.record.empty();
    ProgressPlatform progress(capture, options.frames,
                              writes && isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    runDemoLoop(progress, options, std::cerr);
    finishProgress(progress);
    int status = 0;
    if (!platform.failure().empty()) {
        std::cerr << "texspin: " << platform.failure() << '\n';
        status = 1;
    }
    if (!finishCaptureRecordings(capture)) status = 1;
    return status;
}
