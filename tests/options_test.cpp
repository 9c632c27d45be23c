#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/options.h"

namespace {

ParsedOptions parse(std::vector<const char*> args, std::string* errText = nullptr) {
    args.insert(args.begin(), "texspin");
    std::ostringstream out, err;
    ParsedOptions p = parseOptions(static_cast<int>(args.size()), args.data(), out, err);
    if (errText) *errText = err.str();
    return p;
}

TEST(OptionsTest, NoArgumentsIsTheDemo) {
    const ParsedOptions p = parse({});
    EXPECT_FALSE(p.exit);
    EXPECT_EQ(p.options.texture, "s_brivel.pcx");
    EXPECT_FALSE(p.options.textureGiven); // so the installed copy may stand in
    EXPECT_FALSE(p.options.frame);
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.seed);
    EXPECT_FALSE(p.options.fps);
    EXPECT_EQ(p.options.scaler, Scaler::sharp);
}

TEST(OptionsTest, AngleTriples) {
    using Triple = std::array<int32_t, 3>;
    EXPECT_EQ(parseAngleTriple("0,0,0"), (Triple{0, 0, 0}));
    EXPECT_EQ(parseAngleTriple("360,89,1"), (Triple{360, 89, 1}));
    for (const char* bad : {"", "1,2", "1,2,3,4", "361,0,0", "-1,0,0", "+1,0,0", "1.5,0,0",
                            "1, 2,3", "a,b,c", "1,2,3,", "99999999999,0,0"})
        EXPECT_FALSE(parseAngleTriple(bad)) << bad;
}

TEST(OptionsTest, BadCommandLinesExitWithTwoAndOneLine) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--frame", "1,2,3"}, // no --output
        {"--frame", "400,0,0", "--output", "f.png"},
        {"--frame"},           // missing value
        {"--output", "f.png"}, // --output without --frame
        {"--headless"},        // no --frames
        {"--headless", "--frames", "x"},
        {"--frames", "3"}, // --frames without --headless
        {"--seed", "-1"},
        {"--scale", "0"},
        {"--fps", "-5"},
        {"--scaler", "linear"},
        {"--scaler"},
        {"--mapping", "affine"}, // --mapping and --outline without --frame
        {"--outline"},
        {"--frame", "1,2,3", "--output", "f.png", "--mapping", "perspective"},
        {"--explore", "--headless", "--frames", "3"},
        {"--explore", "--frame", "1,2,3", "--output", "f.png"},
    };
    for (const auto& args : bad) {
        std::string err;
        const ParsedOptions p = parse(args, &err);
        EXPECT_TRUE(p.exit) << args[0];
        EXPECT_EQ(p.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(OptionsTest, GoodCommandLines) {
    ParsedOptions p = parse({"--frame", "3,2,2", "--output", "f.png", "--texture", "t.pcx"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.frame, (std::array<int32_t, 3>{3, 2, 2}));
    EXPECT_EQ(p.options.output, "f.png");
    EXPECT_EQ(p.options.texture, "t.pcx");
    EXPECT_TRUE(p.options.textureGiven);
    // Named on the command line, even the demo's own name is the only place looked at.
    EXPECT_TRUE(parse({"--texture", "s_brivel.pcx"}).options.textureGiven);

    p = parse({"--headless", "--frames", "5", "--seed", "4294967295", "--dump", "d"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.frames, 5u);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_EQ(p.options.dumpDir, "d");

    for (const auto& [name, scaler] :
         {std::pair{"sharp", Scaler::sharp}, std::pair{"nearest", Scaler::nearest},
          std::pair{"integer", Scaler::integer}}) {
        p = parse({"--scaler", name});
        ASSERT_FALSE(p.exit) << name;
        EXPECT_EQ(p.options.scaler, scaler) << name;
    }

    EXPECT_FALSE(parse({}).options.explore);
    EXPECT_EQ(parse({}).options.view.mapping, Mapping::exact);
    p = parse({"--explore", "--seed", "3", "--fps", "35", "--record", "r.mkv"});
    ASSERT_FALSE(p.exit);
    EXPECT_TRUE(p.options.explore);
    for (const auto& [name, mapping] :
         {std::pair{"exact", Mapping::exact}, std::pair{"affine", Mapping::affine},
          std::pair{"difference", Mapping::difference}}) {
        p = parse({"--frame", "1,2,3", "--output", "f.png", "--mapping", name, "--outline"});
        ASSERT_FALSE(p.exit) << name;
        EXPECT_EQ(p.options.view.mapping, mapping) << name;
        EXPECT_TRUE(p.options.view.outline);
    }

    p = parse({"--help"});
    EXPECT_TRUE(p.exit);
    EXPECT_EQ(p.exitCode, 0);
}

TEST(OptionsTest, VersionAndHelpNameTheVersion) {
    for (const char* flag : {"--version", "--help"}) {
        std::ostringstream out, err;
        const char* argv[] = {"texspin", flag};
        const ParsedOptions p = parseOptions(2, argv, out, err);
        EXPECT_TRUE(p.exit);
        EXPECT_EQ(p.exitCode, 0);
        EXPECT_NE(out.str().find("texspin " TEXSPIN_VERSION), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

} // namespace
