// SIGINT and SIGTERM end a running demo as a keystroke does, and the process then reports
// the signal as its status.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"

extern char** environ;

namespace {

// Starts the program with SIGINT and SIGTERM at their defaults: signals ignored by the test
// runner would otherwise stay ignored in the child.
pid_t spawnTexspin(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(TEXSPIN_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TEXSPIN_EXE, nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    EXPECT_EQ(spawned, 0);
    return spawned == 0 ? pid : -1;
}

// Whether the process has a handler for signal in place (the SigCgt mask of /proc/PID/status).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The status the process ended with, or -1 when it has not ended within the safety net (it is
// then killed).
int waitForEnd(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(StopSignals, EndTheHeadlessLoopWithTheSignalsStatus) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string dump = tempPath("signal-dump-" + std::to_string(signal));
        std::filesystem::remove_all(dump);
        const std::string texture = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
        const pid_t pid = spawnTexspin(
            {"--headless", "--frames", "1000000000", "--dump", dump, "--texture", texture});
        ASSERT_GT(pid, 0);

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

// A FIFO at the other end of a file the program opens, with nobody there: as the texture it
// is refused without waiting for a writer, so the run goes on without it; as the recording the
// open waits for a reader. Either way a stop signal ends the run.
TEST(StopSignals, EndARunWaitingOnAFifo) {
    const std::string fifo = tempPath("stop-fifo.mkv");
    const std::string texture = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"texture", {"--headless", "--frames", "1000000000", "--texture", fifo}},
        {"recording", {"--headless", "--frames", "1000000000", "--texture", texture, "--record",
                       fifo}},
    };
    for (const auto& c : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal));
            std::filesystem::remove(fifo);
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            const pid_t pid = spawnTexspin(c.args);
            ASSERT_GT(pid, 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!catches(pid, signal) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(catches(pid, signal));
            kill(pid, signal);
            const int status = waitForEnd(pid);
            ASSERT_NE(status, -1) << "the program did not end";
            EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
        }
    }
    std::filesystem::remove(fifo);
}

} // namespace
