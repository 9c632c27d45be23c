/*
 * Runs the frame loop and the headless commands without a real display and checks what they did. A
 * scripted platform stands in for the screen, keyboard and clock, logs the calls it gets in order
 * and keeps the frames presented, so a test can compare call sequences, spin angles and pixels.
 * The loop is driven either whole through runFrameLoop or by startFrameLoop followed by
 * runFramePass until that returns false. Expected speeds come from known draws of a seeded
 * generator. The headless tests instead write PNG files below the build folder and compare their
 * names and bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/demo_loop.h"
#include "driver/frame_loop.h"
#include "driver/random.h"
#include "driver/single_frame.h"
#include "image/pcx.h"
#include "platform/headless_platform.h"

namespace {

// A relative name, so the tests using it rely on no such file being in the working directory.
constexpr const char* kMissingTexture = "no-such-texture.pcx";
// The macro has to expand to a string literal, because the path is joined by literal
// concatenation.
constexpr const char* kTexture = TEXSPIN_SOURCE_DIR "/assets/s_brivel.pcx";

// Records every call; answers that a key is waiting once keyAfter frames were presented.
struct ScriptedPlatform final : Platform {
    void enterMode(uint8_t mode) override {
        // Only the graphics mode is told apart; whatever other mode is set gets logged as "mode
        // 03".
        calls.push_back(mode == kModeGraphics ? "mode 13" : "mode 03");
    }
    void setPalette(const Palette& p) override {
        calls.push_back("palette");
        palette = p;
    }
    void presentFrame(const BackBuffer& frame) override {
        calls.push_back("present");
        frames.push_back(frame);
        // The angles are sampled at the moment of presenting, so spins[i] belongs to frames[i] as
        // long as state is set before the first pass.
        if (state)
            spins.push_back({state->spins.x.angle, state->spins.y.angle, state->spins.z.angle});
    }
    bool keyWaiting() override {
        calls.push_back("key");
        return frames.size() >= keyAfter;
    }
    uint16_t clockMilliseconds() override {
        // A constant clock makes the unseeded start repeatable: a loop without a configured seed
        // behaves as if seeded with 1.
        calls.push_back("clock");
        return 1;
    }

    // Zero means that the very first key test already succeeds, before a frame was presented.
    std::size_t keyAfter = 0;
    const FrameLoopState* state = nullptr; // when set, the spins of each presented frame are kept
    std::vector<std::string> calls;
    std::vector<BackBuffer> frames;
    std::vector<std::array<int32_t, 3>> spins;
    Palette palette{};
};

// The frame for the given spins as the --frame command draws it, with the committed texture.
BackBuffer referenceFrame(int32_t sx, int32_t sy, int32_t sz) {
    Texture texture{};
    loadPcxTexture(kTexture, texture);
    auto frame = std::make_unique<BackBuffer>();
    renderSingleFrame(texture, sx, sy, sz, *frame);
    return *frame;
}

// Later tests derive their speeds from the seed 1 and seed 999 rows, so a changed generator shows
// up here first and then in those tests too.
TEST(RandomTest, FirstValuesPinTheGenerator) {
    const std::vector<std::pair<uint32_t, std::vector<int32_t>>> cases = {
        {1, {16838, 5758, 10113, 17515, 31051}},
        {999, {11484, 23652, 4527, 12734, 4107}},
        {0xFFFFFFFFu, {15929, 4409, 9862, 26718, 8713}},
    };
    for (const auto& [seed, expected] : cases) {
        RandomState random;
        seedRandom(random, seed);
        std::vector<int32_t> values;
        for (std::size_t i = 0; i < expected.size(); ++i) values.push_back(drawRandom(random));
        EXPECT_EQ(values, expected) << "seed " << seed;
    }
}

TEST(FrameLoopTest, KeyWaitingAtStartRunsTheWholeStartUpAndPresentsNothing) {
    ScriptedPlatform platform;
    FrameLoopConfig config{kMissingTexture, std::nullopt};
    auto state = std::make_unique<FrameLoopState>();
    EXPECT_EQ(runFrameLoop(platform, *state, config), 0);
    // The mode set's reset of the colours, then the texture's colours.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"clock", "mode 13", "palette", "palette",
                                                        "key", "mode 03"}));
    EXPECT_TRUE(platform.keyWaiting()) << "the key is still there";

    // The start-up's own state: three draws from the clock's seed, speeds built from them.
    ScriptedPlatform again;
    // Starting again on the same state has to reseed it. If the generator went on from the first
    // run, its value would not match three fresh draws from seed 1.
    startFrameLoop(again, *state, config);
    RandomState expected;
    seedRandom(expected, 1);
    // Declarators are initialised from left to right, so r1, r2 and r3 are the first three draws
    // in order: 16838, 5758 and 10113, which give the speeds 3, 2 and 3.
    const int32_t r1 = drawRandom(expected), r2 = drawRandom(expected), r3 = drawRandom(expected);
    EXPECT_EQ(state->random.x, expected.x);
    EXPECT_EQ(state->spins.x.speed, 3 + r1 % 2);
    EXPECT_EQ(state->spins.y.speed, 2 + r2 % 2);
    EXPECT_EQ(state->spins.z.speed, 2 + r3 % 2);
    EXPECT_EQ(state->spins.x.angle, 0);
    EXPECT_EQ(state->spins.y.angle, 0);
    EXPECT_EQ(state->spins.z.angle, 0);
    const ClipWindow clip = state->render.clip;
    EXPECT_EQ((std::array{clip.clipXMin, clip.clipXMax, clip.clipYMin, clip.clipYMax}),
              (std::array{0, 319, 0, 199}));
    // The scene refers to the texture kept in the same state, not to a copy of it.
    EXPECT_EQ(state->scene.object.texels, state->texture.data());
}

TEST(FrameLoopTest, GivenSeedIsUsedAndTheClockIsNotRead) {
    ScriptedPlatform platform;
    auto state = std::make_unique<FrameLoopState>();
    startFrameLoop(platform, *state, FrameLoopConfig{kMissingTexture, 999});
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"mode 13", "palette", "palette"}));
    // 11484, 23652, 4527: even, even, odd.
    EXPECT_EQ((std::array{state->spins.x.speed, state->spins.y.speed, state->spins.z.speed}),
              (std::array{3, 2, 3}));
}

TEST(FrameLoopTest, MissingTextureStillRunsAndWarnsOnce) {
    ScriptedPlatform platform;
    // The key is tested before each present, so the loop shows exactly three frames and stops at
    // the fourth test.
    platform.keyAfter = 3;
    std::ostringstream err;
    Options options;
    options.texture = kMissingTexture;
    options.seed = 5;
    EXPECT_EQ(runDemoLoop(platform, options, err), 0);
    EXPECT_EQ(platform.frames.size(), 3u);
    EXPECT_EQ(platform.calls.back(), "mode 03");
    EXPECT_EQ(platform.palette, Palette{}) << "the palette is uploaded as it stands: all zero";
    const std::string text = err.str();
    EXPECT_NE(text.find(kMissingTexture), std::string::npos) << text;
    // Counting line ends proves a single line of warning, however often the texture was needed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(FrameLoopTest, EachPassTestsTheKeyThenPresentsOnceFirstFrameUnrotated) {
    ScriptedPlatform platform;
    platform.keyAfter = 2;
    auto state = std::make_unique<FrameLoopState>();
    platform.state = state.get();
    startFrameLoop(platform, *state, FrameLoopConfig{kTexture, 1});
    // The pass that finds the key presents nothing, sets the text mode and returns false, which is
    // why the body is empty and "mode 03" is the last call.
    while (runFramePass(platform, *state)) {
    }
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"mode 13", "palette", "palette", "key", "present", "key",
                                        "present", "key", "mode 03"}));
    ASSERT_EQ(platform.spins.size(), 2u);
    EXPECT_EQ(platform.spins[0], (std::array<int32_t, 3>{0, 0, 0}));
    // Seed 1 draws 16838, 5758, 10113: speeds 3, 2, 3.
    EXPECT_EQ(platform.spins[1], (std::array<int32_t, 3>{3, 2, 3}));
    EXPECT_NE(platform.frames[0], BackBuffer{}) << "the square is drawn";
    EXPECT_EQ(platform.frames[0], referenceFrame(0, 0, 0));
    EXPECT_EQ(platform.frames[1], referenceFrame(3, 2, 3));
    // Angles are totals, not steps. Were the orientation kept between frames, the second frame
    // would add its turn to the previous one.
    EXPECT_EQ(state->scene.object.orientation.m, kIdentity.m) << "reset after each frame";
}

TEST(FrameLoopTest, AdvanceWrapsStrictlyPast360AndDrawsOnlyThen) {
    struct Case {
        Spin before;
        Spin after; // speed -1: a fresh draw gives the speed
        bool draws;
    };
    const std::vector<Case> cases = {
        {{357, 3, 3}, {360, 3, 3}, false}, // a full turn is drawn, no wrap yet
        {{360, 3, 3}, {3, -1, 3}, true},   // 363 wraps to 3
        {{358, 3, 2}, {1, -1, 2}, true},   // 361 wraps to 1 in the same pass
        {{0, 4, 3}, {4, 4, 3}, false},     {{356, 4, 3}, {360, 4, 3}, false},
        {{360, 4, 3}, {4, -1, 3}, true},
    };
    for (const Case& c : cases) {
        // Two generators start alike and expected moves on only where a draw is due, so both a
        // missing and a surplus draw make the final comparison fail.
        RandomState random, expected;
        seedRandom(random, 999); // first draw 11484: even
        seedRandom(expected, 999);
        Spin spin = c.before;
        advanceSpin(spin, random);
        // For 358 + 3 the angle becomes 361 - 360 = 1 and the speed is base 2 plus 11484 % 2, that
        // is 2.
        const int32_t speed = c.after.speed >= 0 ? c.after.speed : c.before.base + 11484 % 2;
        EXPECT_EQ(spin.angle, c.after.angle) << c.before.angle << " + " << c.before.speed;
        EXPECT_EQ(spin.speed, speed) << c.before.angle << " + " << c.before.speed;
        if (c.draws) drawRandom(expected);
        EXPECT_EQ(random.x, expected.x) << c.before.angle << " + " << c.before.speed;
    }
}

TEST(FrameLoopTest, SeveralWrapsInOnePassDrawInTheOrderXYZ) {
    // Seed 999 draws 11484, 23652, 4527: even, even, odd.
    RandomState random;
    seedRandom(random, 999);
    Spins all{{360, 4, 3}, {359, 3, 2}, {360, 2, 2}};
    advanceSpins(all, random);
    EXPECT_EQ((std::array{all.x.angle, all.y.angle, all.z.angle}), (std::array{4, 2, 2}));
    EXPECT_EQ((std::array{all.x.speed, all.y.speed, all.z.speed}), (std::array{3, 2, 3}));

    // Only the wrapping angles draw: Z takes the second value.
    seedRandom(random, 999);
    Spins some{{360, 4, 3}, {10, 3, 2}, {360, 3, 2}};
    advanceSpins(some, random);
    EXPECT_EQ((std::array{some.x.angle, some.y.angle, some.z.angle}), (std::array{4, 13, 3}));
    EXPECT_EQ((std::array{some.x.speed, some.y.speed, some.z.speed}), (std::array{3, 3, 2}));
}

TEST(FrameLoopTest, OneSeedGivesTheSameRunTwice) {
    auto run = [](uint32_t seed) {
        ScriptedPlatform platform;
        // The slowest starting speed is 2, which first exceeds 360 on its 181st step.
        platform.keyAfter = 400; // past the first wraps of every angle
        auto state = std::make_unique<FrameLoopState>();
        platform.state = state.get();
        startFrameLoop(platform, *state, FrameLoopConfig{kTexture, seed});
        while (runFramePass(platform, *state)) {
        }
        // Only the recordings may be used after this: the state pointer in the returned platform
        // refers to an object that ends with the lambda.
        return platform;
    };
    const ScriptedPlatform a = run(42), b = run(42);
    EXPECT_EQ(a.spins, b.spins);
    // Compared inside EXPECT_TRUE, a mismatch does not print the frames' contents.
    EXPECT_TRUE(a.frames == b.frames);
    // 360 itself is allowed, since an angle wraps only when it goes past it.
    for (const auto& s : a.spins)
        for (int32_t angle : s) ASSERT_TRUE(angle >= 0 && angle <= 360) << angle;
}

// Gives each test a folder named after it. SetUp clears what an earlier run left, which would
// otherwise upset the file lists, but does not create the folder; nothing is removed afterwards.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::path(TEXSPIN_BINARY_DIR) / "headless-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
    }
    static std::vector<std::string> filesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before being compared
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string contents(const std::filesystem::path& file) {
        // Binary mode keeps the bytes unchanged for an exact comparison. A file that can't be
        // opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    Options options(uint64_t frames, const std::filesystem::path& dump) const {
        Options o;
        o.mode = RunMode::headless;
        o.frames = frames;
        o.dumpDir = dump.string();
        o.seed = 7;
        o.texture = kTexture;
        return o;
    }
    std::filesystem::path dir;
};

TEST_F(HeadlessTest, DumpHasOneFilePerFrameAndFrameZeroIsTheUnrotatedSquare) {
    const auto dump = dir / "a" / "b"; // missing folders are created
    ASSERT_EQ(runHeadless(options(4, dump)), 0);
    EXPECT_EQ(filesIn(dump), (std::vector<std::string>{"frame-00000.png", "frame-00001.png",
                                                       "frame-00002.png", "frame-00003.png"}));
    // The same square drawn through the single-frame command has to give an identical file, byte
    // for byte. Its folder exists by now, as the parent of the dump.
    Options frame;
    frame.texture = kTexture;
    frame.frame = std::array<int32_t, 3>{0, 0, 0};
    frame.output = (dir / "frame-0-0-0.png").string();
    ASSERT_EQ(runFrameCommand(frame), 0);
    EXPECT_EQ(contents(dump / "frame-00000.png"), contents(dir / "frame-0-0-0.png"));
    EXPECT_NE(contents(dump / "frame-00001.png"), contents(dir / "frame-0-0-0.png"));

    // Made beforehand because filesIn throws on a missing folder.
    std::filesystem::create_directories(dir / "none");
    EXPECT_EQ(runHeadless(options(0, dir / "none")), 0);
    EXPECT_TRUE(filesIn(dir / "none").empty());
}

TEST_F(HeadlessTest, DumpFolderThatCannotBeMadeIsExitTwo) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, leaving a plain file where a
    // folder is wanted: first as the dump folder itself, then as its parent.
    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(runHeadless(options(2, dir / "file")), 2);
    EXPECT_EQ(runHeadless(options(2, dir / "file" / "sub")), 2);
}

TEST_F(HeadlessTest, FailedWriteEndsTheLoop) {
    // The folder vanishes after the check: the first write fails and the loop stops there.
    HeadlessPlatform platform(1000, (dir / "gone").string());
    auto state = std::make_unique<FrameLoopState>();
    EXPECT_EQ(runFrameLoop(platform, *state, FrameLoopConfig{kMissingTexture, 1}), 0);
    // The frame whose write failed still counts as presented, and the loop still returns 0; the
    // error is reported through failure() alone.
    EXPECT_EQ(platform.presented, 1u);
    const std::string failure(platform.failure());
    EXPECT_NE(failure.find("frame-00000.png"), std::string::npos) << failure;
}

// Five digits is a minimum width, not a limit. From 100000 on, sorting by name no longer follows
// frame order, as "frame-100000.png" comes before "frame-99999.png".
TEST(DumpFileNameTest, FiveDigitsThenMore) {
    EXPECT_EQ(dumpFileName(0), "frame-00000.png");
    EXPECT_EQ(dumpFileName(99999), "frame-99999.png");
    EXPECT_EQ(dumpFileName(100000), "frame-100000.png");
}

} // namespace
