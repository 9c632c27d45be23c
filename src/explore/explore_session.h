#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "driver/frame_loop.h"
#include "explore/explore_frame.h"
#include "platform/platform.h"

// The spin state at the start of one pass: what it draws, and what it advances from.
struct PassRecord {
    Spins spins;
    RandomState random;
};

// Passes per second at a speed level: 70 times 2 to the level, at least 1.
inline constexpr int kSlowestLevel = -6; // 1 pass a second
inline constexpr int kFastestLevel = 4;  // 1120 passes a second
int32_t passesPerSecond(int level);

// Degrees one notch of the wheel turns the square about z.
inline constexpr int32_t kWheelDegrees = 5;

// Explore mode: the demo's frame loop, held, stepped and turned by hand.
//
// Pass n shows the frame of the spin state the plain loop has at its pass n; the state of
// every pass is the one of the nearest checkpoint at or before it, advanced pass by pass, so
// going back shows again what a pass showed. A drag or the wheel sets new angles at the
// current pass: that becomes a checkpoint, and the passes after it follow from it.
struct ExploreSession {
    FrameLoopState loop; // its spins and random state are those of pass
    uint64_t pass = 0;
    std::map<uint64_t, PassRecord> checkpoints;
    PassRecord first; // pass 0 of the seed, for restart
    bool paused = false;
    bool dragging = false;
    bool ended = false;
    int speedLevel = 0;
    int32_t tickRate = kDefaultFps;       // how many times a second the platform takes a frame
    int64_t credit = 0;                   // passes owed, times tickRate
    int32_t dragRestX = 0, dragRestY = 0; // the parts of a drag short of a whole degree
    ExploreView view;
    OverlayColours colours;
    ExploreScratch scratch;
    ExploreFrameInfo info;
    std::string status; // the last status line told to the platform
};

// Every this many passes the state is kept, as the pass to recompute from.
inline constexpr uint64_t kCheckpointEvery = 1024;

// Start-up as the frame loop's; tickRate is the platform's frames a second (0: taken as 70).
void startExplore(Platform& platform, ExploreSession& session, const FrameLoopConfig& config,
                  int32_t tickRate);

// Goes to pass p: its spin state into the session.
void goToPass(ExploreSession& session, uint64_t p);

// What one input does.
void applyInput(ExploreSession& session, const InputEvent& event);

// The status line: pass, angles, speeds, mapping, paused or running, passes a second.
std::string exploreStatus(const ExploreSession& session);

// One frame of explore mode: the waiting input, then the frame of the current pass drawn,
// presented and told in the status, then (running) the passes due by the next frame. Returns
// false, after going back to the text mode, once it has ended.
bool exploreTick(Platform& platform, ExploreSession& session);

// Explore mode from start-up until Esc, Q, quit or a failure. Returns the exit status, 0.
int runExploreLoop(Platform& platform, const FrameLoopConfig& config, int32_t tickRate);
