// What the program says when it cannot do what it was asked: one line on stderr and a status
// that is not success, run as a user runs it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_files.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1; // the exit status, or -1 when it did not exit by itself
    std::string err;
};

// Runs the program with stdin from /dev/null, stdout to stdoutPath and the environment changed
// by env ("NAME=value" sets, "NAME" removes).
Outcome runTexspin(const std::vector<std::string>& args, const std::string& stdoutPath,
                   const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const std::string& change : env) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(environment,
                      [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }
    std::vector<char*> envp, argv{const_cast<char*>(TEXSPIN_EXE)};
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const std::string errPath = tempPath("messages-stderr");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    Outcome run;
    const int spawned = posix_spawn(&pid, TEXSPIN_EXE, &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    const Bytes err = readFile(errPath);
    run.err.assign(err.begin(), err.end());
    std::remove(errPath.c_str());
    return run;
}

int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ProgramMessages, HelpAndVersionOntoAFullDiskFail) {
    for (const char* flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        const Outcome run = runTexspin({flag}, "/dev/full");
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(lines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("texspin: "), std::string::npos) << run.err;
    }
}

TEST(ProgramMessages, AWindowWithoutItsDisplayNamesTheDisplay) {
    const std::string texture = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
    // The windowing libraries keep allocations until exit; they are not ours to report.
    const Outcome run = runTexspin(
        {"--texture", texture}, "/dev/null",
        {"DISPLAY=:98", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("':98'"), std::string::npos) << run.err;
}

} // namespace
