// The program run as a user runs it: the README's examples from the clone's root, and what it
// says when it cannot do what it was asked (one line on stderr, a status that is not success).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1; // the exit status, or -1 when it did not exit by itself
    std::string err;
};

// Runs the program with stdin from /dev/null, stdout to stdoutPath, the environment changed by
// env ("NAME=value" sets, "NAME" removes), in the folder dir (empty: this one).
Outcome runTexspin(const std::vector<std::string>& args, const std::string& stdoutPath,
                   const std::vector<std::string>& env = {}, const std::string& dir = {}) {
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
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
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

TEST(UserRuns, HelpAndVersionOntoAFullDiskFail) {
    for (const char* flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        const Outcome run = runTexspin({flag}, "/dev/full");
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(lines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("texspin: "), std::string::npos) << run.err;
    }
}

TEST(UserRuns, AWindowWithoutItsDisplayNamesTheDisplay) {
    const std::string texture = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
    // The windowing libraries keep allocations until exit; they are not ours to report.
    const Outcome run = runTexspin(
        {"--texture", texture}, "/dev/null",
        {"DISPLAY=:98", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("':98'"), std::string::npos) << run.err;
}

// Typed from the clone's root, the program in build/ finds the texture in the tree it was
// built from: the frames are the textured ones, not black.
TEST(UserRuns, TheReadmeExamplesFromTheClonesRootFindTheTexture) {
    const std::string texture = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
    const std::string found = tempPath("readme-found.png");
    const std::string given = tempPath("readme-given.png");
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"--frame", {"--frame", "30,60,90", "--output"}},
        {"--headless --dump", {"--headless", "--frames", "3", "--seed", "7", "--dump"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool dump = c.args[0] == "--headless";
        std::filesystem::remove_all(found);
        std::filesystem::remove_all(given);
        std::vector<std::string> plain = c.args, named = c.args;
        plain.push_back(found);
        named.push_back(given);
        named.insert(named.end(), {"--texture", texture});
        const Outcome run = runTexspin(plain, "/dev/null", {}, TEXSPIN_SOURCE_DIR);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(runTexspin(named, "/dev/null").status, 0);
        const std::string frame = dump ? "/frame-00002.png" : "";
        const Bytes picture = readFile(found + frame);
        EXPECT_FALSE(picture.empty());
        EXPECT_TRUE(picture == readFile(given + frame)) << "not the textured frame";
    }
    std::filesystem::remove_all(found);
    std::filesystem::remove_all(given);
}

} // namespace
