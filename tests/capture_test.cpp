// Capture: the options, the numbering of the capture folder, failed writes (a file size limit
// stands in for a full disk) and the progress of long headless runs on a terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "capture/capture_files.h"
#include "capture/capture_platform.h"
#include "capture/progress.h"
#include "capture/recording.h"
#include "capture/screenshot.h"
#include "driver/frame_loop.h"
#include "driver/single_frame.h"
#include "explore/explore_session.h"
#include "platform/headless_platform.h"
#include "support/parse_args.h"
#include "test_files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kTexture = TEXSPIN_SOURCE_DIR "/assets/s_brivel.pcx";

fs::path freshDir(const std::string& name) {
    const fs::path dir = tempPath(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

TEST(CaptureOptions, RecordAndTheHotkeySettings) {
    struct Case {
        std::vector<const char*> args;
        std::string record;
        RecordFormat format;
    };
    const std::vector<Case> good = {
        {{"--record", "x.mkv"}, "x.mkv", RecordFormat::mkv},
        {{"--headless", "--frames", "9", "--record", "out/X.MP4"}, "out/X.MP4", RecordFormat::mkv},
        {{"--record", "a.b/c.gif", "--record-format", "gif"}, "a.b/c.gif", RecordFormat::gif},
        {{"--record-format", "apng", "--capture-dir", "shots"}, "", RecordFormat::apng},
        {{"--record-format", "mp4"}, "", RecordFormat::mp4},
    };
    for (const Case& c : good) {
        std::string err;
        const ParsedOptions p = parseArgs(c.args, &err);
        EXPECT_FALSE(p.exit) << c.args[1] << ": " << err;
        EXPECT_EQ(p.options.record, c.record);
        EXPECT_EQ(p.options.recordFormat, c.format) << c.args[1];
    }
    EXPECT_EQ(parseArgs({}).options.captureDir, "capture");
    EXPECT_EQ(parseArgs({"--capture-dir", "shots"}).options.captureDir, "shots");

    const std::vector<std::vector<const char*>> bad = {
        {"--record", "x.avi"},
        {"--record", "x"},
        {"--record", "dir.mkv/x"},
        {"--record", "x.mkv", "--frame", "1,2,3", "--output", "f.png"},
        {"--record-format", "avi"},
        {"--record-format", "png"},
        {"--headless", "--frames", "3", "--capture-dir", "c"},
        {"--headless", "--frames", "3", "--record-format", "mp4"},
    };
    for (const auto& args : bad) {
        std::string err;
        const ParsedOptions p = parseArgs(args, &err);
        EXPECT_TRUE(p.exit && p.exitCode == 2) << args[1];
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    std::string err;
    parseArgs({"--record", "x.avi"}, &err);
    EXPECT_NE(err.find(".mkv, .mp4, .gif, .png, .apng"), std::string::npos) << err;
}

TEST(CaptureFiles, NumbersGoOnAboveTheHighestInTheFolder) {
    struct Case {
        std::vector<std::string> present;
        uint64_t next;
    };
    const std::vector<Case> cases = {
        {{}, 1},
        {{"texspin0001.png", "texspin0001-raw.png"}, 2},
        {{"texspin0041.mkv", "texspin0009-raw.png", "texspin0100"}, 101},
        {{"texspin9999.png"}, 10000},
        {{"texspin123456.gif"}, 123457},
        {{"texspin.png", "texspinX.png", "texspin12a.png", "other0100.png", "TEXSPIN0500.png"}, 1},
        // Numbers too large to go on from are no capture name of ours.
        {{"texspin0007.png", "texspin18446744073709551615.png", "texspin99999999999999999999.png"},
         8},
    };
    for (const Case& c : cases) {
        const fs::path dir = freshDir("numbers");
        for (const std::string& name : c.present) writeFile("numbers/" + name, {});
        EXPECT_EQ(nextCaptureNumber(dir), c.next) << (c.present.empty() ? "" : c.present[0]);
    }
    EXPECT_EQ(captureStem(1), "texspin0001");
    EXPECT_EQ(captureStem(10000), "texspin10000");
    EXPECT_EQ(nextCaptureNumber(tempPath("no-such-folder")), 1u);

    // Reserving creates the files empty and new, and the next reservation goes past them.
    const fs::path dir = freshDir("reserve");
    writeFile("reserve/texspin0004.mp4", {1, 2, 3});
    std::string error;
    EXPECT_EQ(reserveCaptureFiles(dir, {".png", "-raw.png"}, error),
              (std::vector<std::string>{dir.string() + "/texspin0005.png",
                                        dir.string() + "/texspin0005-raw.png"}));
    EXPECT_EQ(nextCapturePath(dir, ".mkv", error), dir.string() + "/texspin0006.mkv");
    EXPECT_EQ(fs::file_size(dir / "texspin0004.mp4"), 3u);
    fs::remove_all(dir);
}

// The first frame of the demo, with its palette.
struct DemoFrame {
    BackBuffer frame{};
    Palette palette{};
};

std::unique_ptr<DemoFrame> demoFrame() {
    auto f = std::make_unique<DemoFrame>();
    Texture texture{};
    loadPcxPalette(kTexture.c_str(), f->palette);
    loadPcxTexture(kTexture.c_str(), texture);
    renderSingleFrame(texture, 30, 40, 50, f->frame);
    return f;
}

// Runs body in a child process whose files may not grow past limit bytes; its exit status.
template <typename Body> int withFileSizeLimit(rlim_t limit, Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Screenshot, SavesAPairInAFolderItCreates) {
    const auto f = demoFrame();
    const fs::path dir = freshDir("shots") / "a" / "b";
    std::string error;
    EXPECT_EQ(saveScreenshot(dir, f->frame, f->palette, 7, error),
              dir.string() + "/texspin0001.png")
        << error;
    EXPECT_EQ(saveScreenshot(dir, f->frame, f->palette, 8, error),
              dir.string() + "/texspin0002.png")
        << error;
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"texspin0001.png", "texspin0001-raw.png",
                                                   "texspin0002.png", "texspin0002-raw.png"}));
    fs::remove_all(tempPath("shots"));
}

TEST(Screenshot, AFailedWriteLeavesNoFileAndSaysWhy) {
    const auto f = demoFrame();
    // Both files are larger than the limit: the first write fails part way.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{4000}}) {
        const fs::path dir = freshDir("full");
        const int status = withFileSizeLimit(limit, [&] {
            std::string error;
            const std::string saved = saveScreenshot(dir, f->frame, f->palette, 1, error);
            return saved.empty() && error.find("texspin0001") != std::string::npos ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << limit;
        EXPECT_TRUE(namesIn(dir).empty()) << limit << ": " << *namesIn(dir).begin();
        fs::remove_all(dir);
    }
    // A folder that cannot be made.
    writeFile("plain", {});
    std::string error;
    EXPECT_TRUE(
        saveScreenshot(tempPath("plain") + "/shots", f->frame, f->palette, 1, error).empty());
    EXPECT_NE(error.find("capture folder"), std::string::npos) << error;
}

// Reports capture keys as a backend does: each key of the script once the frames before it
// were presented; explore mode's input is a quit once the last frame was.
struct ScriptedCaptureKeys final : ForwardingPlatform {
    ScriptedCaptureKeys(Platform& wrapped, uint64_t frameCount,
                        std::vector<std::pair<uint64_t, InputKey>> keyScript)
        : ForwardingPlatform(wrapped), frames(frameCount), script(std::move(keyScript)) {}

    void presentFrame(const BackBuffer& frame) override {
        inner.presentFrame(frame);
        ++presented;
    }
    bool nextCaptureKey(InputKey& key) override {
        if (next == script.size() || script[next].first > presented) return false;
        key = script[next++].second;
        return true;
    }
    bool nextInput(InputEvent& event) override {
        if (presented < frames) return false;
        event = InputEvent{};
        event.kind = InputEvent::Kind::quit;
        return true;
    }

    uint64_t frames;
    std::vector<std::pair<uint64_t, InputKey>> script;
    std::size_t next = 0;
    uint64_t presented = 0;
};

TEST(CaptureKeys, TakenWhereverTheLoopLooksAtTheInputWithoutEndingIt) {
    for (const bool explore : {false, true}) {
        SCOPED_TRACE(explore ? "explore" : "the demo");
        const fs::path dir = freshDir("keys");
        HeadlessPlatform headless(10, "");
        ScriptedCaptureKeys keys(headless, 10,
                                 {{0, InputKey::screenshot}, // before any frame: nothing
                                  {3, InputKey::screenshot},
                                  {4, InputKey::recording},
                                  {8, InputKey::recording}});
        std::ostringstream told;
        CaptureKeySettings settings;
        settings.dir = dir.string();
        settings.err = &told;
        CapturePlatform capture(keys, settings);
        const FrameLoopConfig config{kTexture.c_str(), 5};
        if (explore) {
            runExploreLoop(capture, config, 70);
        } else {
            const auto state = std::make_unique<FrameLoopState>();
            runFrameLoop(capture, *state, config);
        }
        EXPECT_EQ(headless.presented, 10u);
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"texspin0001.png", "texspin0001-raw.png",
                                                       "texspin0002.mkv"}));
        const std::string lines = told.str();
        EXPECT_NE(
            lines.find("recording saved: " + (dir / "texspin0002.mkv").string() + " (4 frames)"),
            std::string::npos)
            << lines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
        fs::remove_all(dir);
    }
}

// The program with the given arguments, stderr captured; its exit status and what it said.
struct ProgramRun {
    int status = -1;
    std::string err;
};

// stderr goes into a pipe, which no file size limit holds back. A line or two fits in it
// while the test waits for the program to end.
ProgramRun runTexspin(std::vector<std::string> args, rlim_t fileSizeLimit) {
    args.insert(args.begin(), {TEXSPIN_EXE, "--texture", kTexture});
    int err[2];
    if (pipe(err) != 0) return {};
    ProgramRun run;
    run.status = withFileSizeLimit(fileSizeLimit, [&] {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(TEXSPIN_EXE, argv.data());
        return 127;
    });
    close(err[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    return run;
}

TEST(Recording, AFailedWriteEndsTheRunWithOneLineAndNoFile) {
    for (const char* name : {"full.mkv", "full.mp4", "full.gif", "full.png"}) {
        const std::string path = tempPath(name);
        const ProgramRun run =
            runTexspin({"--headless", "--frames", "300", "--seed", "3", "--record", path}, 100000);
        EXPECT_EQ(run.status, 1) << name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path)) << name;
    }
}

// The limit one byte short of the whole file: every frame is written and only the end of the
// file (the index, the last frame held back, the trailer's bytes) fails, as on a disk that
// fills just then. The run ends with one line and no file, not with a crash.
TEST(Recording, AFailedFinishEndsTheRunWithOneLineAndNoFile) {
    for (const char* name : {"end.mkv", "end.mp4", "end.gif", "end.png"}) {
        const std::string path = tempPath(name);
        const std::vector<std::string> args = {"--headless", "--frames", "30", "--seed", "3",
                                               "--record",   path};
        const ProgramRun whole = runTexspin(args, RLIM_INFINITY);
        ASSERT_EQ(whole.status, 0) << name << ": " << whole.err;
        const rlim_t size = fs::file_size(path);
        const ProgramRun run = runTexspin(args, size - 1);
        EXPECT_EQ(run.status, 1) << name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path)) << name;
    }
}

// A recording that ends before its first frame (a stop signal, the hotkey pressed twice at
// once) is no file: finishing it says so and leaves nothing.
TEST(Recording, NoFrameLeavesNoFile) {
    for (const RecordFormat format :
         {RecordFormat::mkv, RecordFormat::mp4, RecordFormat::gif, RecordFormat::apng}) {
        const std::string path = tempPath(std::string("empty") + recordExtension(format));
        std::string error;
        RecordingPtr recording = openRecording(path, format, 70, error);
        ASSERT_TRUE(recording) << error;
        EXPECT_TRUE(fs::exists(path));
        EXPECT_FALSE(finishRecording(*recording, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find("no frame"), std::string::npos) << error;
        recording.reset();
        EXPECT_FALSE(fs::exists(path)) << path;
    }
}

// A place that takes no bytes at all is refused before the demo starts, headless, in the
// terminal and in a window alike: status 2 and one line. A file that may not grow stands in for a full disk
// (GIF's header waits for the first frame, so its file is tried by a byte taken back);
// /dev/full under the name of a format with a header fails as its header is written, and the
// device is left where it is.
TEST(Recording, AnOutputThatTakesNothingIsRefusedBeforeTheDemo) {
    for (const char* name : {"none.mkv", "none.mp4", "none.gif", "none.png"}) {
        const std::string path = tempPath(name);
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"--headless", "--frames", "3"}, {"--terminal"}, {}}) {
            std::vector<std::string> args = mode;
            args.insert(args.end(), {"--record", path});
            const ProgramRun run = runTexspin(args, 0);
            EXPECT_EQ(run.status, 2) << name << " " << mode.size() << ": " << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(path)) << name;
        }
    }
    for (const char* name : {"full.mkv", "full.mp4", "full.png"}) {
        const std::string path = tempPath(name);
        fs::remove(path);
        fs::create_symlink("/dev/full", path);
        const ProgramRun run = runTexspin({"--headless", "--frames", "3", "--record", path},
                                          RLIM_INFINITY);
        EXPECT_EQ(run.status, 2) << name << ": " << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_symlink(path)) << name;
        fs::remove(path);
    }
}

TEST(Progress, LinesTellFramesRateAndTimeLeft) {
    EXPECT_EQ(progressLine(700, 7000, 2.0), "texspin: 700/7000 frames, 350 fps, 0:18 left");
    EXPECT_EQ(progressLine(100, 1000000, 1.0),
              "texspin: 100/1000000 frames, 100 fps, 2:46:39 left");
    EXPECT_EQ(progressLine(7000, 7000, 10.0), "texspin: 7000/7000 frames, 700 fps, 0:00 left");
    EXPECT_EQ(progressLine(0, 10, 0.0), "texspin: 0/10 frames, 0 fps");
}

// A run that writes files, presenting frames by a clock the test turns: the first line once
// the delay has passed, then at most one every interval, the last one ended by the final
// count and a new line.
TEST(Progress, FirstLineAfterTheDelayThenOneAnInterval) {
    using namespace std::chrono_literals;
    ProgressTiming::Clock::time_point now{};
    ProgressTiming timing;
    timing.now = [&now] { return now; };
    HeadlessPlatform headless(1000, "");
    std::ostringstream out;
    ProgressPlatform progress(headless, 1000, &out, timing);
    const BackBuffer frame{};
    auto present = [&](int frames) {
        for (int k = 0; k < frames; ++k) {
            now += 10ms;
            progress.presentFrame(frame);
        }
    };
    present(99); // 0.99 s
    EXPECT_EQ(out.str(), "");
    present(1); // 1.00 s
    const std::string first = "\rtexspin: 100/1000 frames, 100 fps, 0:09 left\x1b[K";
    EXPECT_EQ(out.str(), first);
    present(24); // 1.24 s
    EXPECT_EQ(out.str(), first);
    present(1); // 1.25 s
    const std::string second = first + "\rtexspin: 125/1000 frames, 100 fps, 0:09 left\x1b[K";
    EXPECT_EQ(out.str(), second);
    now += 1s;
    finishProgress(progress);
    EXPECT_EQ(out.str(), second + "\rtexspin: 125/1000 frames, 56 fps, 0:16 left\x1b[K\n");
    EXPECT_EQ(headless.presented, 125u);

    // A run over before the delay shows nothing, not even at its end.
    now = {};
    std::ostringstream quiet;
    ProgressPlatform brief(headless, 50, &quiet, timing);
    for (int k = 0; k < 50; ++k) {
        now += 19ms;
        brief.presentFrame(frame);
    }
    finishProgress(brief);
    EXPECT_EQ(quiet.str(), "");
}

// Reads everything from fd until it closes or the deadline passes.
std::string readAll(int fd, std::chrono::seconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the last writer is gone
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The program on a terminal, recording into a pipe this test reads: the run cannot end before
// the test drains the pipe, so holding it full for over a second makes the run last that long
// on any machine, and the progress line must come.
TEST(Progress, ShownOnATerminalOnly) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const std::string pipePath = tempPath("progress.mkv");
    fs::remove(pipePath);
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    const int pipeFd = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipeFd, 0);
    const int pipeSize = fcntl(pipeFd, F_GETPIPE_SZ);
    ASSERT_GT(pipeSize, 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_WRONLY, 0);
    // 150 lossless frames are megabytes, far more than the pipe holds.
    std::vector<std::string> args = {TEXSPIN_EXE, "--texture", kTexture,   "--headless",
                                     "--frames",  "150",       "--record", pipePath};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TEXSPIN_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Half a pipe of bytes is more than the file's header: frames have been drawn, so the
    // run's clock has started. Then nothing is read for 1.2 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int pending = 0;
    while (pending < pipeSize / 2 && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0) {
        ASSERT_EQ(ioctl(pipeFd, FIONREAD, &pending), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(pending, pipeSize / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    // Drain the pipe to its end, then the terminal.
    std::string shown;
    for (;;) {
        pollfd p[2] = {{pipeFd, POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0) {
            if (std::chrono::steady_clock::now() > deadline) break;
            continue;
        }
        char buffer[65536];
        if (p[1].revents & POLLIN) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
        }
        if (p[0].revents & (POLLIN | POLLHUP) && read(pipeFd, buffer, sizeof buffer) == 0) break;
    }
    close(pipeFd);
    int status = 0;
    waitpid(pid, &status, 0);
    shown += readAll(master, std::chrono::seconds(10));
    close(master);
    fs::remove(pipePath);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find("/150 frames, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" fps, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    // The last line ends the run with the whole count.
    EXPECT_NE(shown.find("150/150 frames"), std::string::npos) << shown;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), '\n') << shown;

    // Not a terminal: nothing at all.
    const std::string recording = tempPath("progress.mp4");
    const ProgramRun quiet =
        runTexspin({"--headless", "--frames", "150", "--record", recording}, RLIM_INFINITY);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    fs::remove(recording);
}

} // namespace
