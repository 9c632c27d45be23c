// A corpus of damaged texture files: what each loader makes of it, and that the demo still
// runs with it (headless, a few frames), with one warning about it.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "test_files.h"

namespace {

constexpr std::size_t kHeader = 128;

// A header of zeros followed by the given image data.
Bytes operator+(Bytes a, const Bytes& b) {
    for (uint8_t v : b) a.push_back(v); // (vector::insert trips a false GCC 12 warning here)
    return a;
}

Bytes withHeader(const Bytes& data) {
    return Bytes(kHeader, 0) + data;
}

// n literal image bytes, none of them a run header.
Bytes literals(std::size_t n) {
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(1 + i % 150);
    return data;
}

Bytes repeat(std::size_t n, uint8_t value) {
    return Bytes(n, value);
}

struct Case {
    std::string name;
    std::function<std::string(const std::string& dir)> make; // returns the path to load
    int paletteResult;
    int textureResult;
    Bytes texturePrefix;         // the first texels, in storage order
    std::optional<uint8_t> fill; // the rest; none: left as they were (zero)
};

std::string fileCase(const std::string& dir, const Bytes& bytes) {
    const std::string path = dir + "/s_brivel.pcx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

std::vector<Case> corpus() {
    auto file = [](Bytes b) { return [b](const std::string& dir) { return fileCase(dir, b); }; };
    const Bytes crossing = repeat(126, 7) + repeat(2, 8) + literals(128);
    const Bytes crossingData = Bytes{0xFF, 7, 0xFF, 7, 0xC5, 8} + literals(128);
    // A header that declares 64 x 32 pixels and 64 bytes per line changes nothing.
    Bytes otherSizes = withHeader(literals(128 * 128)) + Bytes{12} + repeat(768, 0x80);
    otherSizes[0] = 10, otherSizes[1] = 5, otherSizes[2] = 1, otherSizes[3] = 8;
    otherSizes[8] = 63, otherSizes[10] = 31, otherSizes[66] = 64;
    return {
        {"empty", file({}), 0, 1, {}, std::nullopt},
        {"1 byte", file({0x0A}), 0, 1, {}, std::nullopt},
        {"127 bytes", file(Bytes(127, 0x11)), 0, 1, {}, std::nullopt},
        {"128 bytes: header only", file(Bytes(128, 0x11)), 0, 1, {}, std::nullopt},
        {"129 bytes: one literal", file(withHeader({0x21})), 0, 1, {}, 0x21},
        {"767 bytes", file(withHeader(literals(639))), 0, 1, literals(639), literals(639).back()},
        {"768 bytes", file(withHeader(literals(640))), 1, 1, literals(640), literals(640).back()},
        {"769 bytes", file(withHeader(literals(641))), 1, 1, literals(641), literals(641).back()},
        {"ends after a run header", file(withHeader(repeat(10, 5) + Bytes{0xC7})), 0, 1,
         repeat(10, 5), 0xC7},
        {"ends on 0xC0", file(withHeader({9, 0xC0})), 0, 1, {9}, 0xC0},
        {"runs crossing a line end", file(withHeader(crossingData)), 0, 1, crossing,
         crossing.back()},
        {"header declaring other sizes", file(otherSizes), 1, 1, literals(128 * 128), std::nullopt},
        {"a directory named s_brivel.pcx",
         [](const std::string& dir) {
             std::filesystem::create_directory(dir + "/s_brivel.pcx");
             return dir + "/s_brivel.pcx";
         },
         0,
         0,
         {},
         std::nullopt},
        {"cannot be opened",
         [](const std::string& dir) {
             fileCase(dir, {1, 2, 3});
             return dir + "/s_brivel.pcx/inside"; // a path through a plain file
         },
         0,
         0,
         {},
         std::nullopt},
    };
}

struct DemoRun {
    int status;
    std::string err;
};

DemoRun runHeadless(const std::string& dir, const std::string& texture) {
    const std::string errPath = dir + "/stderr.txt";
    const std::string command = "cd '" + dir + "' && '" + TEXSPIN_EXE +
                                "' --headless --frames 3 --seed 1 --texture '" + texture + "' 2>'" +
                                errPath + "'";
    const int raw = std::system(command.c_str());
    const Bytes err = readFile(errPath);
    return DemoRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

TEST(BadTextureFiles, LoadAsDefinedAndTheDemoStillRuns) {
    int index = 0;
    for (const Case& c : corpus()) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempPath("bad-texture-" + std::to_string(index++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string path = c.make(dir);

        const Loaded l = loadBoth(path);
        EXPECT_EQ(l.paletteResult, c.paletteResult);
        EXPECT_EQ(l.textureResult, c.textureResult);
        if (c.paletteResult == 0) {
            EXPECT_EQ(l.palette, Palette{}); // untouched
        }
        for (std::size_t i = 0; i < l.texture.size(); ++i) {
            const uint8_t expected =
                i < c.texturePrefix.size() ? c.texturePrefix[i] : c.fill.value_or(0);
            ASSERT_EQ(l.texture[i], expected) << "texel " << i;
        }

        // Every file here is damaged, loaded or not: one warning naming it.
        const DemoRun run = runHeadless(dir, path);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("texspin: warning: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        std::filesystem::remove_all(dir);
    }
}

} // namespace
