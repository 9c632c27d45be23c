#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

#include "platform/pacing.h"

namespace {

using namespace std::chrono_literals;
using Duration = PaceClock::duration;
using Time = PaceClock::time_point;

const Time kStart = Time{} + 1000s;

Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

// A display that refreshes hz times a second; presents wait for the first refresh after they
// are made and return a little after it. During a stall it does not refresh at all.
struct Display {
    double hz = 60;
    Time stallFrom = Time::max();
    Time stallUntil = Time::max();
    bool waits = true; // false: presents return at once

    Time refreshAfter(Time t) const {
        if (t >= stallFrom && t < stallUntil) t = stallUntil;
        const Duration period = seconds(1 / hz);
        return kStart + ((t - kStart) / period + 1) * period;
    }
};

struct Present {
    int64_t pass;
    Time refresh;
};

struct Timeline {
    std::vector<Time> passes; // when each pass's frame was drawn
    std::vector<Present> presents;
};

// The backend's loop: each pass draws its frame in drawTime, then shows it as planned.
Timeline simulate(Pacing& pacing, const Display& display, Duration length,
                  Duration drawTime = 300us) {
    Timeline run;
    Time now = kStart;
    for (int64_t pass = 0; now < kStart + length; ++pass) {
        now += drawTime;
        run.passes.push_back(now);
        const PresentPlan plan = planPresent(pacing, now);
        if (!plan.present) continue;
        now = std::max(now, plan.at);
        if (display.waits) {
            const Time refresh = display.refreshAfter(now);
            run.presents.push_back({pass, refresh});
            now = refresh + 150us;
        } else {
            run.presents.push_back({pass, now});
            now += 100us;
        }
        presentReturned(pacing, now);
    }
    return run;
}

template <typename T> int countBetween(const std::vector<T>& times, Time from, Time to) {
    int n = 0;
    for (const Time t : times) n += t >= from && t < to;
    return n;
}

struct DisplayCase {
    double hz;
    int nominalHz; // what the system reports
    int fps;
};

std::ostream& operator<<(std::ostream& out, const DisplayCase& c) {
    return out << c.hz << " Hz (reported " << c.nominalHz << "), " << c.fps << " fps";
}

class PacingOnDisplays : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PacingOnDisplays, TheDemoAdvancesAtItsRateAndEachRefreshShowsTheNewestFrame) {
    const DisplayCase c = GetParam();
    Pacing pacing;
    startVsyncPacing(pacing, c.fps, c.nominalHz);
    const Display display{c.hz};
    const Timeline run = simulate(pacing, display, 6s);
    ASSERT_EQ(pacing.mode, Pacing::Mode::vsync);

    // Over every second after the first, fps passes, as many presents as the slower of
    // display and demo allows, each in a refresh of its own.
    for (int second = 1; second < 5; ++second) {
        SCOPED_TRACE(second);
        const Time from = kStart + second * 1s, to = from + 1s;
        EXPECT_NEAR(countBetween(run.passes, from, to), c.fps, 1);
        std::vector<Time> refreshes;
        for (const Present& p : run.presents) refreshes.push_back(p.refresh);
        EXPECT_NEAR(countBetween(refreshes, from, to), std::min<double>(c.hz, c.fps), 1.5);
    }
    std::map<Time, int> presentsPerRefresh;
    for (const Present& p : run.presents) ++presentsPerRefresh[p.refresh];
    for (const auto& [refresh, count] : presentsPerRefresh) ASSERT_EQ(count, 1);

    // Every refresh from the second second on shows the newest pass due by then (or the one
    // before, while the newest is still being drawn).
    const Duration period = seconds(1 / c.hz);
    std::size_t shown = 0;
    for (Time refresh = display.refreshAfter(kStart + 1s); refresh < kStart + 5s;
         refresh += period) {
        while (shown + 1 < run.presents.size() && run.presents[shown + 1].refresh <= refresh)
            ++shown;
        int64_t newest = 0;
        while (passDue(pacing, newest + 1) <= refresh) ++newest;
        const int64_t onScreen = run.presents[shown].pass;
        EXPECT_TRUE(onScreen == newest || onScreen == newest - 1)
            << "refresh at " << std::chrono::duration<double>(refresh - kStart).count()
            << " s shows pass " << onScreen << ", the newest due is " << newest;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, PacingOnDisplays,
                         ::testing::Values(DisplayCase{59.94, 60, 70}, DisplayCase{70.086, 70, 70},
                                           DisplayCase{75, 75, 70}, DisplayCase{119.88, 120, 70},
                                           DisplayCase{143.9, 144, 70}, DisplayCase{62.5, 0, 70},
                                           DisplayCase{60, 60, 35}, DisplayCase{144, 144, 100}),
                         [](const auto& param) {
                             return std::to_string(static_cast<int>(std::lround(param.param.hz))) +
                                    "Hz_" + std::to_string(param.param.fps) + "fps";
                         });

TEST(Pacing, AStallingDisplayIsCaughtUpWithDrawnFramesThatAreNotShown) {
    Pacing pacing;
    startVsyncPacing(pacing, 70, 60);
    Display display{60};
    display.stallFrom = kStart + 2s;
    display.stallUntil = kStart + 2300ms;
    const Timeline run = simulate(pacing, display, 5s);
    ASSERT_EQ(pacing.mode, Pacing::Mode::vsync);

    EXPECT_NEAR(countBetween(run.passes, kStart + 1s, kStart + 4s), 210, 1);
    std::map<Time, int> presentsPerRefresh;
    for (const Present& p : run.presents) ++presentsPerRefresh[p.refresh];
    for (const auto& [refresh, count] : presentsPerRefresh) ASSERT_EQ(count, 1);
    // The present that waited through the stall shows its frame at the first refresh after;
    // the next one is already the newest due.
    for (const Present& p : run.presents) {
        if (p.refresh <= display.refreshAfter(display.stallUntil)) continue;
        EXPECT_GT(passDue(pacing, p.pass), display.stallUntil)
            << std::chrono::duration<double>(passDue(pacing, p.pass) - kStart).count();
        break;
    }
}

TEST(Pacing, PresentsThatReturnAtOnceFallBackToSleepingToTheRate) {
    Pacing pacing;
    startVsyncPacing(pacing, 70, 0); // unknown refresh: 60 Hz
    Display display;
    display.waits = false;
    const Timeline run = simulate(pacing, display, 3s, 1ms);
    EXPECT_EQ(pacing.mode, Pacing::Mode::self);
    EXPECT_NEAR(countBetween(run.passes, kStart + 1s, kStart + 2s), 70, 1);
    EXPECT_EQ(run.presents.size(), run.passes.size()) << "every frame is shown";
}

TEST(Pacing, VsyncThatStopsWaitingStaysAtTheRate) {
    Pacing pacing;
    startVsyncPacing(pacing, 70, 60);
    simulate(pacing, Display{60}, 1s);
    ASSERT_EQ(pacing.mode, Pacing::Mode::vsync);
    // A hidden window, say: presents no longer wait, and the loop must not spin.
    Display hidden;
    hidden.waits = false;
    const Timeline run = simulate(pacing, hidden, 2s, 100us);
    int passes = 0;
    for (const Time t : run.passes) passes += t >= kStart + 1s && t < kStart + 2s;
    EXPECT_NEAR(passes, 70, 2);
}

TEST(Pacing, SelfPacingFallingBehindCarriesOnWithoutABurst) {
    Pacing pacing;
    startSelfPacing(pacing, 10);
    Time now = kStart;
    EXPECT_EQ(planPresent(pacing, now).at, now) << "the first frame at once";
    now += 30ms;
    EXPECT_EQ(planPresent(pacing, now).at, kStart + 100ms);
    now = kStart + 600ms;
    EXPECT_EQ(planPresent(pacing, now).at, now) << "late: no sleep";
    now += 10ms;
    EXPECT_EQ(planPresent(pacing, now).at, kStart + 700ms) << "a full period from the late frame";
}

TEST(Pacing, ALongPauseIsNotCaughtUpWith) {
    Pacing pacing;
    startVsyncPacing(pacing, 70, 60);
    simulate(pacing, Display{60}, 1s);
    ASSERT_EQ(pacing.mode, Pacing::Mode::vsync);
    // A suspended machine: ten seconds later the pass is shown at once, not 700 passes later.
    const Time now = pacing.lastPresent + 10s;
    const PresentPlan plan = planPresent(pacing, now);
    EXPECT_TRUE(plan.present);
    EXPECT_EQ(plan.at, now);
    EXPECT_EQ(passDue(pacing, pacing.pass), now);
}

TEST(Pacing, UnpacedNeverSleepsAndShowsEveryFrame) {
    Pacing pacing;
    const Timeline run = simulate(pacing, Display{60}, 1s, 100us);
    EXPECT_GT(run.passes.size(), 50u) << "one present per refresh";
    for (std::size_t k = 1; k < run.presents.size(); ++k)
        EXPECT_EQ(run.presents[k].pass, run.presents[k - 1].pass + 1);
}

} // namespace
