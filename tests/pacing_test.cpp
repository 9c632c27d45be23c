#include <gtest/gtest.h>

#include <chrono>

#include "platform/pacing.h"

namespace {

using namespace std::chrono_literals;

const PaceClock::time_point kStart{};

// Presents spaced apart by step; returns the sleep that follows the last one.
PaceClock::duration presentEvery(Pacing& pacing, PaceClock::time_point& now,
                                 PaceClock::duration step, int count) {
    PaceClock::duration sleep{};
    for (int n = 0; n < count; ++n) {
        now += step;
        const PaceClock::time_point until = afterPresent(pacing, now);
        sleep = until - now;
        now = until;
    }
    return sleep;
}

TEST(PacingTest, PresentsThatWaitForTheDisplayKeepVsync) {
    Pacing pacing;
    startVsyncCheck(pacing, 60);
    PaceClock::time_point now = kStart;
    EXPECT_EQ(presentEvery(pacing, now, 16667us, kMeasureSkip + kMeasureIntervals), 0ns);
    EXPECT_EQ(pacing.mode, Pacing::Mode::vsync);
    EXPECT_EQ(presentEvery(pacing, now, 16667us, 100), 0ns) << "vsync itself does the waiting";
}

TEST(PacingTest, PresentsThatReturnAtOnceFallBackToSeventyFps) {
    Pacing pacing;
    startVsyncCheck(pacing, 0); // unknown refresh: 60 Hz
    PaceClock::time_point now = kStart;
    presentEvery(pacing, now, 1ms, kMeasureSkip + kMeasureIntervals);
    EXPECT_EQ(pacing.mode, Pacing::Mode::self);
    // Each frame then takes 1/70 s: 1 ms of work and the rest asleep.
    const PaceClock::time_point before = now;
    presentEvery(pacing, now, 1ms, 70);
    EXPECT_NEAR(std::chrono::duration<double>(now - before).count(), 1.0, 1e-3);
}

TEST(PacingTest, SelfPacingFallingBehindCarriesOnWithoutABurst) {
    Pacing pacing;
    PaceClock::time_point now = kStart;
    startSelfPacing(pacing, 10, now);
    EXPECT_EQ(presentEvery(pacing, now, 30ms, 1), 70ms);
    EXPECT_EQ(presentEvery(pacing, now, 500ms, 1), 0ns) << "late: no sleep";
    EXPECT_EQ(presentEvery(pacing, now, 10ms, 1), 90ms) << "a full period from the late frame";
}

TEST(PacingTest, VsyncThatStopsWaitingIsCappedAtSeventyFps) {
    Pacing pacing;
    startVsyncCheck(pacing, 60);
    PaceClock::time_point now = kStart;
    presentEvery(pacing, now, 16667us, kMeasureSkip + kMeasureIntervals);
    ASSERT_EQ(pacing.mode, Pacing::Mode::vsync);
    const PaceClock::time_point before = now;
    presentEvery(pacing, now, 100us, 70);
    EXPECT_NEAR(std::chrono::duration<double>(now - before).count(), 1.0, 1e-3);
}

TEST(PacingTest, UnpacedNeverSleeps) {
    Pacing pacing;
    PaceClock::time_point now = kStart;
    EXPECT_EQ(presentEvery(pacing, now, 100us, 1000), 0ns);
}

} // namespace
