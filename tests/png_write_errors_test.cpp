// A PNG that cannot be written: one line with the reason, from every writer (frames, dumps,
// screenshots and icons share the writer), and nothing printed by libpng itself.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "capture/screenshot.h"
#include "icon/icon.h"
#include "image/png_writer.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

// Asks with lstat, so a symbolic link named /dev/full does not count, only the character device
// itself. On that device opening succeeds and writes fail with "No space left on device", which is
// how these tests get a full disk.
bool haveDevFull() {
    struct stat info {};
    return lstat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode);
}

// The text in single quotes, for the shell. (Built by appending: GCC 12 warns falsely about
// "'" + std::string.)
std::string q(const std::string& text) {
    // The text goes in unescaped, so it must not contain a single quote itself; spaces and other
    // shell characters are fine.
    std::string quoted = "'";
    quoted += text;
    quoted += "'";
    return quoted;
}

// How a command ended: status is its exit code, or -1 when std::system reports no normal exit, and
// err is all it wrote to stderr.
struct Outcome {
    int status;
    std::string err;
};

// Runs the command through the shell with stderr sent to a scratch file, which is read back and
// removed. The file's name is the same for each call, so calls must follow one another.
Outcome run(const std::string& command) {
    const std::string errPath = tempPath("png-errors-stderr.txt");
    const int raw = std::system((command + " 2>" + q(errPath)).c_str());
    const Bytes err = readFile(errPath);
    std::remove(errPath.c_str());
    // std::system returns a wait status, not the exit code: on Linux a program that exits with 2
    // gives 512 here, and WEXITSTATUS turns that back into 2.
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

// A fresh scratch folder.
std::string folder(const std::string& name) {
    // Anything left by an earlier run goes first; an old frame-00003.png, for example, would fail
    // the dump test.
    const std::string dir = tempPath(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A folder in which no file can be made, even by root; empty when there is none.
std::string unwritableFolder() {
    // Permission bits do not stop root, so each candidate is tried by really creating a file, with
    // /sys as the second choice. The scratch folder stays read-only on return; the callers give
    // its permissions back.
    const std::string dir = folder("read-only");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    for (const std::string& candidate : {dir, std::string("/sys")}) {
        const std::string probe = candidate + "/probe.png";
        std::FILE* f = std::fopen(probe.c_str(), "wb");
        if (!f) return candidate;
        std::fclose(f);
        std::remove(probe.c_str());
    }
    return {};
}

TEST(PngWriteErrors, TheWriterGivesTheReasonAndLibpngSaysNothing) {
    if (!haveDevFull()) GTEST_SKIP() << "no /dev/full";
    // Pixels that do not compress, so that libpng's own writes fail, not only the last flush.
    BackBuffer frame{};
    // A linear congruential generator; unsigned arithmetic wraps by definition. Bits 16 to 23 are
    // taken because the lowest bits repeat after a few steps. The first pixel is 1103527590 >> 16
    // = 16838, stored as 198.
    uint32_t noise = 1;
    for (uint8_t& pixel : frame)
        pixel = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 16);
    const Palette palette{};
    RgbaImage icon;
    icon.width = 256;
    icon.height = 256;
    // The icon needs 262144 bytes, four for each pixel; the index wraps to reuse the frame's noise
    // when it runs out.
    for (int i = 0; i < 256 * 256 * 4; ++i)
        icon.pixels.push_back(frame[static_cast<std::size_t>(i) % frame.size()]);
    // The parent folder does not exist, so this case fails on opening the file, while the two
    // /dev/full cases open it and fail on writing.
    const std::string missingDir = tempPath("no-such-folder") + "/f.png";

    struct Case {
        const char* name;
        std::function<bool(std::string&)> write;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"indexed to /dev/full",
         [&](std::string& e) { return writeIndexedPng("/dev/full", frame, palette, e); },
         "cannot write '/dev/full': No space left on device"},
        {"rgba to /dev/full", [&](std::string& e) { return writeRgbaPng("/dev/full", icon, e); },
         "cannot write '/dev/full': No space left on device"},
        {"into a missing folder",
         [&](std::string& e) { return writeIndexedPng(missingDir, frame, palette, e); },
         "cannot write '" + missingDir + "': No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // libpng's default handlers print to stderr, so the capture wraps just the write. Each
        // capture must be fetched before the next one starts.
        testing::internal::CaptureStderr();
        const bool written = c.write(error);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(printed, "");
    }
}

TEST(PngWriteErrors, FrameIntoAFolderThatTakesNoFiles) {
    const std::string dir = unwritableFolder();
    if (dir.empty()) GTEST_SKIP() << "every folder is writable here";
    const std::string out = dir + "/f.png";
    const Outcome o =
        run(q(TEXSPIN_EXE) + " --frame 0,0,0 --texture " + q(kAsset) + " --output " + q(out));
    EXPECT_EQ(o.status, 2);
    // The first newline is also the last character, so there is exactly one line. Empty output
    // would pass too, since npos equals size() - 1 for size 0, but the next check rejects it.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    // rfind from position 0 tests for a prefix. The reason after it is left open because it
    // depends on which folder was found.
    EXPECT_EQ(o.err.rfind("texspin: cannot write '" + out + "': ", 0), 0u) << o.err;
    // Names the scratch folder rather than dir, which may be /sys.
    fs::permissions(tempPath("read-only"), fs::perms::owner_all);
}

// A dump stops at the first frame it cannot write, with one line naming it and why.
TEST(PngWriteErrors, DumpFramesThatCannotBeWritten) {
    if (!haveDevFull()) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> block; // makes frame 2 unwritable
        std::string reason;
    };
    // The link lets the file open and then fails the writes; the folder already fails the open.
    // Both leave frame 1 writable.
    const std::vector<Case> cases = {
        {"the disk is full",
         [](const std::string& file) { ASSERT_EQ(symlink("/dev/full", file.c_str()), 0); },
         "No space left on device"},
        {"a folder in the way", [](const std::string& file) { fs::create_directory(file); },
         "Is a directory"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = folder("dump-errors-" + std::to_string(index++));
        const std::string blocked = dir + "/frame-00002.png";
        c.block(blocked);
        // Five frames are asked for, so three would still follow the blocked one if the program
        // carried on.
        const Outcome o = run(q(TEXSPIN_EXE) + " --headless --frames 5 --seed 1 --texture " +
                              q(kAsset) + " --dump " + q(dir));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "texspin: cannot write '" + blocked + "': " + c.reason + "\n");
        // Frame 1 shows that the dump had started and keeps what it wrote; the missing frame 3
        // shows that it stopped.
        EXPECT_TRUE(fs::exists(dir + "/frame-00001.png"));
        EXPECT_FALSE(fs::exists(dir + "/frame-00003.png"));
        fs::remove_all(dir);
    }
}

TEST(PngWriteErrors, IconsThatCannotBeWritten) {
    if (!haveDevFull()) GTEST_SKIP() << "no /dev/full";
    const std::string dir = folder("icon-errors");
    const std::string icon = dir + "/hicolor/256x256/apps/texspin.png"; // the largest
    // The folders are made ahead of the program so that the link can stand where the icon will go.
    fs::create_directories(dir + "/hicolor/256x256/apps");
    ASSERT_EQ(symlink("/dev/full", icon.c_str()), 0);
    Outcome o = run(q(TEXSPIN_MAKE_ICONS) + " " + q(kAsset) + " " + q(dir));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "make_icons: cannot write '" + icon + "': No space left on device\n");

    // The window icon's source file.
    fs::remove(icon);
    // With the link removed, the icons inside the folder no longer fail, so the error must come
    // from the third argument.
    o = run(q(TEXSPIN_MAKE_ICONS) + " " + q(kAsset) + " " + q(dir) + " /dev/full");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "make_icons: cannot write '/dev/full': No space left on device\n");
    fs::remove_all(dir);
}

// A screenshot that cannot be saved leaves nothing behind and says why.
TEST(PngWriteErrors, ScreenshotIntoAFolderThatTakesNoFiles) {
    const std::string dir = unwritableFolder();
    if (dir.empty()) GTEST_SKIP() << "every folder is writable here";
    std::string error;
    testing::internal::CaptureStderr();
    // An empty name in return means that nothing was saved; the reason comes back only through
    // error.
    EXPECT_EQ(saveScreenshot(dir, BackBuffer{}, Palette{}, 1, error), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error.rfind("cannot create '" + dir + "/texspin0001.png': ", 0), 0u) << error;
    fs::permissions(tempPath("read-only"), fs::perms::owner_all);
}

} // namespace
