// SIGINT and SIGTERM end a running demo as a keystroke does, and the process then reports
// the signal as its status.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "test_files.h"

extern char** environ;

namespace {

TEST(StopSignals, EndTheHeadlessLoopWithTheSignalsStatus) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string dump = tempPath("signal-dump-" + std::to_string(signal));
        std::filesystem::remove_all(dump);
        const std::string texture = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
        const char* argv[] = {TEXSPIN_EXE,  "--headless", "--frames",      "1000000000", "--dump",
                              dump.c_str(), "--texture",  texture.c_str(), nullptr};

        // Signals ignored by the test runner stay ignored in a child; start from defaults.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, TEXSPIN_EXE, nullptr, &attr, const_cast<char**>(argv), environ),
                  0);
        posix_spawnattr_destroy(&attr);

        // Once the first frame is out, the loop is running and the handlers are in place.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(dump + "/frame-00001.png") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(dump + "/frame-00001.png"));
        kill(pid, signal);

        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
        std::filesystem::remove_all(dump);
    }
}

} // namespace
