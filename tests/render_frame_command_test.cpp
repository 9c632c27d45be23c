// texspin --frame X,Y,Z --output FILE, run as a program.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "driver/single_frame.h"
#include "image/partial_file.h"
#include "test_files.h"

namespace {

// Runs the texspin program through the shell and checks its exit status, its error text and the
// PNG it leaves behind. A successful run is compared with a frame rendered in-process from the
// same texture and angles, so the two paths must agree index for index. Failing runs must exit
// with 2 and print a single line. The last test first calls the clean-up function directly on a
// regular file and a pipe, then reaches a device through the program itself.
const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

struct Outcome {
    int status;
    std::string err;
};

// The arguments reach the shell as they stand, so callers put single quotes round each path. Error
// text goes through one fixed file name, read and removed before returning, so two runs must not
// overlap.
Outcome runTexspin(const std::string& args) {
    const std::string errPath = tempPath("frame-stderr.txt");
    const std::string command =
        std::string("'") + TEXSPIN_EXE + "' " + args + " 2>'" + errPath + "'";
    const int raw = std::system(command.c_str());
    const Bytes err = readFile(errPath);
    std::remove(errPath.c_str());
    // The raw value is a wait status, not an exit code: exit code 2 has to be unpacked by
    // WEXITSTATUS. An abnormal end becomes -1, which matches no expected status.
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

// The palette indices of an 8-bit indexed PNG of 320 x 200; empty when it is not one.
Bytes readIndexedPng(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes pixels;
    // libpng reports a read error by jumping back here with a nonzero value; the copy is then
    // skipped and the result stays empty.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
            png_get_bit_depth(png, info) == 8 && png_get_image_width(png, info) == 320 &&
            png_get_image_height(png, info) == 200) {
            // The rows belong to the png structure, so they are copied out before it is destroyed.
            png_bytepp rows = png_get_rows(png, info);
            for (int y = 0; y < 200; ++y) pixels.insert(pixels.end(), rows[y], rows[y] + 320);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return pixels;
}

TEST(FrameCommand, WritesTheFrame) {
    const std::string out = tempPath("frame-3-2-2.png");
    const Outcome run =
        runTexspin("--frame 3,2,2 --texture '" + kAsset + "' --output '" + out + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    Texture texture{};
    ASSERT_EQ(loadPcxTexture(kAsset.c_str(), texture), 1);
    BackBuffer frame;
    renderSingleFrame(texture, 3, 2, 2, frame);
    EXPECT_TRUE(readIndexedPng(out) == Bytes(frame.begin(), frame.end()));
    std::remove(out.c_str());
}

// A texture that cannot be read: one warning naming the file, and a frame all of index 0.
TEST(FrameCommand, MissingTextureWarnsAndStillDraws) {
    const std::string out = tempPath("frame-blank.png");
    const std::string missing = tempPath("no-such.pcx");
    const Outcome run =
        runTexspin("--frame 0,0,0 --texture '" + missing + "' --output '" + out + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // 320 * 200 = 64000 pixels.
    EXPECT_TRUE(readIndexedPng(out) == Bytes(64000, 0));
    std::remove(out.c_str());
}

TEST(FrameCommand, UnwritableOutputExitsWithTwo) {
    const std::string out = tempPath("no-such-dir") + "/frame.png";
    const Outcome run =
        runTexspin("--frame 0,0,0 --texture '" + kAsset + "' --output '" + out + "'");
    EXPECT_EQ(run.status, 2);
    // On empty text, find gives npos and size() - 1 wraps round to the same value, so the one-line
    // check below would pass without this guard.
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(std::fopen(out.c_str(), "rb"), nullptr);
}

// A failed write removes what it left only where that is a regular file: an output named as
// a device or a pipe stays, even for a program run as root.
TEST(FrameCommand, AFailedWriteRemovesOnlyARegularFile) {
    const std::string regular = tempPath("partial.png");
    std::fclose(std::fopen(regular.c_str(), "wb"));
    removePartialFile(regular);
    struct stat info {};
    EXPECT_NE(lstat(regular.c_str(), &info), 0);

    const std::string fifo = tempPath("partial-fifo");
    // mkfifo fails on an existing name, so a leftover from an earlier run has to go first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    removePartialFile(fifo);
    EXPECT_EQ(lstat(fifo.c_str(), &info), 0);
    std::remove(fifo.c_str());

    if (lstat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) GTEST_SKIP() << "no /dev/full";
    // --output takes .png names only: the device under such a name.
    const std::string full = tempPath("full.png");
    std::remove(full.c_str());
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const Outcome run =
        runTexspin("--frame 0,0,0 --texture '" + kAsset + "' --output '" + full + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "texspin: cannot write '" + full + "': No space left on device\n");
    // lstat looks at the link itself, where stat would follow it and report the device.
    ASSERT_EQ(lstat(full.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(lstat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    std::remove(full.c_str());
}

} // namespace
