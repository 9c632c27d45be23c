// The browser build's decisions that need no browser: the pass clock, which keys end the
// demo, and the page's URL parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "app/page_params.h"
#include "platform/web/pass_clock.h"
#include "platform/web/web_keys.h"

namespace {

// Runs the clock at refreshes every periodMillis for the given time; returns all passes.
int64_t passesOver(PassClock& clock, double startMillis, double periodMillis, double millis) {
    int64_t total = 0;
    const int64_t refreshes = static_cast<int64_t>(millis / periodMillis);
    for (int64_t i = 0; i <= refreshes; ++i)
        total += passesDue(clock, startMillis + static_cast<double>(i) * periodMillis);
    return total;
}

} // namespace

TEST(PassClock, SeventyPassesASecondAtAnyRefreshRate) {
    // Refresh periods of 60, 120, 144 and 75 Hz displays, of a fake 16 ms clock, and of a
    // display as slow as the demo. Ten seconds hold 700 passes, plus the one at the start.
    for (const double period :
         {1000.0 / 60, 1000.0 / 120, 1000.0 / 144, 1000.0 / 75, 16.0, 1000.0 / 70, 1000.0 / 30}) {
        PassClock clock;
        startPassClock(clock, 70);
        EXPECT_EQ(passesOver(clock, 12345.678, period, 10000.0), 701) << "period " << period;
    }
}

TEST(PassClock, FirstPassAtOnceThenOnTheClock) {
    PassClock clock;
    startPassClock(clock, 70);
    EXPECT_EQ(passesDue(clock, 500.0), 1);
    // Pass k is due k/70 s after the start: at 16 ms steps the ninth refresh (128 ms) has
    // run passes 0..8, and the tenth (144 ms) runs passes 9 and 10.
    std::vector<int32_t> due;
    for (int i = 1; i <= 9; ++i) due.push_back(passesDue(clock, 500.0 + 16.0 * i));
    EXPECT_EQ(due, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 2}));
    // Exactly one second after the start, pass 70 is due.
    PassClock exact;
    startPassClock(exact, 70);
    EXPECT_EQ(passesOver(exact, 0.0, 10.0, 990.0), 70); // passes 0..69
    EXPECT_EQ(passesDue(exact, 999.999), 0);
    EXPECT_EQ(passesDue(exact, 1000.0), 1);
}

TEST(PassClock, StallRunsAQuarterSecondAtMostAndDropsTheRest) {
    PassClock clock;
    startPassClock(clock, 70);
    passesDue(clock, 0.0);
    EXPECT_EQ(passesDue(clock, 3000.0), 17); // 210 owed; a quarter second of 70 fps is 17
    EXPECT_EQ(passesDue(clock, 3000.0 + 1000.0 / 70), 1); // and the clock goes on from there
    EXPECT_EQ(maxPassesPerRefresh(70), 17);
    EXPECT_EQ(maxPassesPerRefresh(1), 1);
    EXPECT_EQ(maxPassesPerRefresh(1000), 250);
    // Time stamps that no page sees: hours of stall, going backwards, not a number.
    EXPECT_EQ(passesDue(clock, 1e300), 17);
    EXPECT_EQ(passesDue(clock, 5.0), 0);
    EXPECT_EQ(passesDue(clock, std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PassClock, HiddenPageStopsTheClock) {
    PassClock clock;
    startPassClock(clock, 70);
    passesDue(clock, 0.0);
    setPassClockHidden(clock, true);
    EXPECT_EQ(passesDue(clock, 100.0), 0);
    EXPECT_EQ(passesDue(clock, 60000.0), 0);
    setPassClockHidden(clock, false);
    EXPECT_EQ(passesDue(clock, 120000.0), 0); // shown again: no catching up
    EXPECT_EQ(passesOver(clock, 120010.0, 10.0, 990.0), 70);
    // A restart while hidden stays hidden.
    setPassClockHidden(clock, true);
    startPassClock(clock, 70);
    EXPECT_EQ(passesDue(clock, 130000.0), 0);
}

TEST(WebKeys, WhichKeysEndTheDemo) {
    struct Case {
        WebKey key;
        bool ends;
    };
    const Case cases[] = {
        {{"KeyA"}, true},
        {{"Space"}, true},
        {{"Enter"}, true},
        {{"Escape"}, true},
        {{"Digit7"}, true},
        {{"ArrowLeft"}, true},
        {{"Numpad5"}, true},
        {{"Tab"}, true},
        {{"F13"}, true},
        {{"ShiftLeft"}, false},
        {{"ShiftRight"}, false},
        {{"ControlLeft"}, false},
        {{"AltRight"}, false},
        {{"MetaLeft"}, false},
        {{"CapsLock"}, false},
        {{"NumLock"}, false},
        {{"F1"}, false},
        {{"F5"}, false},
        {{"F11"}, false},
        {{"F12"}, false},
        {{""}, false},
        {{"Unidentified"}, false},
        {{"KeyR", true, false, false}, false},  // Ctrl+R: reload
        {{"Equal", true, false, false}, false}, // Ctrl+=: zoom
        {{"Enter", false, true, false}, false}, // Alt+Enter
        {{"KeyQ", false, false, true}, false},  // Meta+Q
        {{"Fx"}, true},
        {{"F0"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDemoKeystroke(c.key), c.ends)
            << c.key.code << " ctrl " << c.key.ctrl << " alt " << c.key.alt;
}

TEST(WebKeys, ExploreModesKeysByTheirCodes) {
    const std::vector<std::pair<WebKey, InputKey>> cases = {
        {{"Space"}, InputKey::pause},
        {{"ArrowRight"}, InputKey::forward},
        {{"ArrowLeft"}, InputKey::back},
        {{"BracketLeft"}, InputKey::slower},
        {{"BracketRight"}, InputKey::faster},
        {{"Digit0"}, InputKey::normal},
        {{"Numpad0"}, InputKey::normal},
        {{"KeyM"}, InputKey::mapping},
        {{"KeyO"}, InputKey::outline},
        {{"KeyR"}, InputKey::restart},
        {{"Escape"}, InputKey::end},
        {{"KeyQ"}, InputKey::end},
        {{"KeyA"}, InputKey::none},
        {{"Enter"}, InputKey::none},
        {{"ArrowUp"}, InputKey::none},
        {{"KeyR", true, false, false}, InputKey::none}, // Ctrl+R stays the browser's reload
        {{"KeyQ", false, false, true}, InputKey::none},
        {{"Escape", false, true, false}, InputKey::none},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(exploreKeyFor(key), expected) << key.code << " ctrl " << key.ctrl;
}

TEST(WebKeys, CaptureKeysAsInTheWindow) {
    const std::vector<std::pair<WebKey, InputKey>> cases = {
        {{"F5", true, false, false}, InputKey::screenshot},
        {{"PrintScreen"}, InputKey::screenshot},
        {{"F7", true, false, false}, InputKey::recording},
        {{"F5"}, InputKey::none}, // reload stays the browser's
        {{"F7"}, InputKey::none},
        {{"KeyS", true, false, false}, InputKey::none},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(captureKeyFor(key), expected) << key.code << " ctrl " << key.ctrl;
}

TEST(PageParams, ValuesAndErrors) {
    ParsedPageParams none = parsePageParams(nullptr, nullptr, nullptr);
    EXPECT_TRUE(none.error.empty());
    EXPECT_FALSE(none.params.seed);
    EXPECT_FALSE(none.params.frame);
    EXPECT_EQ(none.params.fps, 70);

    ParsedPageParams all = parsePageParams("4294967295", "360,0,17", "0");
    ASSERT_TRUE(all.error.empty()) << all.error;
    EXPECT_EQ(all.params.seed, 4294967295u);
    EXPECT_EQ(all.params.frame, (std::array<int32_t, 3>{360, 0, 17}));
    EXPECT_EQ(all.params.fps, 0);

    EXPECT_EQ(parsePageParams("4294967296", nullptr, nullptr).error,
              "texspin: ?seed needs a whole number 0..4294967295, got '4294967296'");
    EXPECT_EQ(parsePageParams(nullptr, "1,2", nullptr).error,
              "texspin: ?frame needs three whole numbers 0..360 as X,Y,Z, got '1,2'");
    EXPECT_EQ(parsePageParams(nullptr, nullptr, "1001").error,
              "texspin: ?fps needs a whole number 0..1000, got '1001'");
    for (const char* bad : {"", "-1", "+7", " 7", "7 ", "7x", "0x10"}) {
        EXPECT_FALSE(parsePageParams(bad, nullptr, nullptr).error.empty()) << bad;
        EXPECT_FALSE(parsePageParams(nullptr, nullptr, bad).error.empty()) << bad;
    }
    for (const char* bad : {"", "361,0,0", "1,2,3,", "-1,0,0", "1, 2,3"})
        EXPECT_FALSE(parsePageParams(nullptr, bad, nullptr).error.empty()) << bad;
}
