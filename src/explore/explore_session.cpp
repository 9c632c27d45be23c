/*
 * Runs an interactive session over the frame loop's state, where a numbered pass stands for one
 * spin and random state. Each tick takes the waiting input, draws and presents the current pass,
 * and then steps on by however many passes the chosen speed owes. Moving to an arbitrary pass
 * reloads a stored checkpoint and replays from there, which relies on the advance giving the same
 * result from the same state. Turning by hand rewrites the checkpoint of the current pass and
 * discards the later ones. Start-up has to come first, since it stores the checkpoint for pass 0
 * that every jump may fall back on.
 */
#include "explore/explore_session.h"

#include <memory>
#include <sstream>

// Negative levels halve by shifting right, which rounds down: level -3 gives 70 >> 3 = 8. The
// floor of 1 keeps a running session from standing still.
int32_t passesPerSecond(int level) {
    if (level >= 0) return int32_t{kDefaultFps} << level;
    const int32_t slower = int32_t{kDefaultFps} >> -level;
    return slower > 0 ? slower : 1;
}

namespace {

PassRecord current(const ExploreSession& s) {
    return PassRecord{s.loop.spins, s.loop.random};
}

void setCurrent(ExploreSession& s, const PassRecord& record) {
    s.loop.spins = record.spins;
    s.loop.random = record.random;
}

// One pass on, as the frame loop advances after drawing.
void stepForward(ExploreSession& s) {
    advanceSpins(s.loop.spins, s.loop.random);
    ++s.pass;
    // A checkpoint replaces the state just computed, because it may hold angles set by hand that
    // advancing from the pass before would not give.
    const auto kept = s.checkpoints.find(s.pass);
    if (kept != s.checkpoints.end())
        setCurrent(s, kept->second);
    else if (s.pass % kCheckpointEvery == 0)
        s.checkpoints.emplace(s.pass, current(s));
}

int32_t wrapDegrees(int64_t angle) {
    // The remainder of a negative number is negative or zero in C++, hence the added 360: -5
    // becomes 355, and 360 becomes 0.
    return static_cast<int32_t>(((angle % 360) + 360) % 360);
}

// New angles at the current pass: the passes after it follow from them.
void turnBy(ExploreSession& s, int64_t aboutX, int64_t aboutY, int64_t aboutZ) {
    // A motion too small to turn anything must not discard the later checkpoints.
    if (aboutX == 0 && aboutY == 0 && aboutZ == 0) return;
    Spins& spins = s.loop.spins;
    if (aboutX != 0) spins.x.angle = wrapDegrees(spins.x.angle + aboutX);
    if (aboutY != 0) spins.y.angle = wrapDegrees(spins.y.angle + aboutY);
    if (aboutZ != 0) spins.z.angle = wrapDegrees(spins.z.angle + aboutZ);
    // Later checkpoints were computed from the old angles, and stepForward would bring those back
    // on reaching them. The one at this pass is assigned, not emplaced, since emplace would keep
    // an existing entry.
    s.checkpoints.erase(s.checkpoints.upper_bound(s.pass), s.checkpoints.end());
    s.checkpoints[s.pass] = current(s);
}

// Whole degrees of a drag; what is left over waits for the next motion.
int64_t wholeDegrees(int32_t& rest, int32_t units) {
    const int64_t total = int64_t{rest} + units;
    // Division rounds toward zero and the rest keeps its sign, so slow drags add up alike in both
    // directions. If a pixel were 8 units, a rest of 3 and a motion of 7 would give 1 degree and
    // leave 2.
    const int64_t degrees = total / kDragUnitsPerPixel;
    rest = static_cast<int32_t>(total - degrees * kDragUnitsPerPixel);
    return degrees;
}

void onKey(ExploreSession& s, InputKey key, bool repeat) {
    switch (key) {
    case InputKey::pause:
        if (repeat) return;
        s.paused = !s.paused;
        // Dropped so that resuming starts with a whole interval, not a part left from before the
        // pause.
        s.credit = 0;
        return;
    case InputKey::forward:
        if (s.paused) goToPass(s, s.pass + 1);
        return;
    case InputKey::back:
        // The pass is unsigned, so stepping back from 0 would wrap to a huge number.
        if (s.paused && s.pass > 0) goToPass(s, s.pass - 1);
        return;
    case InputKey::slower:
        if (s.speedLevel > kSlowestLevel) --s.speedLevel;
        return;
    case InputKey::faster:
        if (s.speedLevel < kFastestLevel) ++s.speedLevel;
        return;
    case InputKey::normal:
        s.speedLevel = 0;
        return;
    case InputKey::mapping:
        if (repeat) return;
        s.view.mapping = s.view.mapping == Mapping::exact    ? Mapping::affine
                         : s.view.mapping == Mapping::affine ? Mapping::difference
                                                             : Mapping::exact;
        return;
    case InputKey::outline:
        if (!repeat) s.view.outline = !s.view.outline;
        return;
    case InputKey::restart:
        if (repeat) return;
        // Angles set by hand live in the checkpoints, even at pass 0, so all go and the untouched
        // first record is put back. Pause, speed and view stay as they are.
        s.checkpoints.clear();
        s.checkpoints.emplace(0, s.first);
        s.pass = 0;
        setCurrent(s, s.first);
        s.credit = 0;
        return;
    case InputKey::end:
        s.ended = true;
        return;
    case InputKey::none:
    case InputKey::screenshot: // the capture wrapper's, never reported here
    case InputKey::recording:
    case InputKey::look:
        return;
    }
}

} // namespace

void startExplore(Platform& platform, ExploreSession& session, const FrameLoopConfig& config,
                  int32_t tickRate) {
    // Must precede the lines below, which read the spins, random state and palette it sets up.
    startFrameLoop(platform, session.loop, config);
    session.pass = 0;
    session.first = current(session);
    session.checkpoints.clear();
    session.checkpoints.emplace(0, session.first);
    // exploreTick divides by this rate, so it must not be 0.
    session.tickRate = tickRate > 0 ? tickRate : kDefaultFps;
    session.credit = 0;
    session.colours = pickOverlayColours(session.loop.palette);
}

void goToPass(ExploreSession& s, uint64_t p) {
    if (p == s.pass + 1) return stepForward(s);
    // The first checkpoint past p, so the one before it is the nearest at or below p. With only
    // the regular checkpoints, going from pass 3000 to 2500 loads 2048 and steps 452 times.
    auto from = s.checkpoints.upper_bound(p);
    --from; // pass 0 is always kept
    s.pass = from->first;
    setCurrent(s, from->second);
    while (s.pass < p) stepForward(s);
}

void applyInput(ExploreSession& s, const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::key:
        onKey(s, event.key, event.repeat);
        return;
    case InputEvent::Kind::pointerDown:
        // Pressing pauses, and releasing does not resume, so the square stays where the drag left
        // it.
        s.paused = true;
        s.dragging = true;
        s.dragRestX = s.dragRestY = 0;
        return;
    case InputEvent::Kind::drag: {
        if (!s.dragging) return;
        // Across the picture, one degree a frame pixel: a horizontal drag turns the square
        // about y, a vertical one about x.
        const int64_t aboutY = wholeDegrees(s.dragRestX, event.dx);
        const int64_t aboutX = wholeDegrees(s.dragRestY, event.dy);
        turnBy(s, aboutX, aboutY, 0);
        return;
    }
    case InputEvent::Kind::pointerUp:
        s.dragging = false;
        return;
    case InputEvent::Kind::wheel:
        s.paused = true;
        turnBy(s, 0, 0, int64_t{event.dy} * kWheelDegrees);
        return;
    case InputEvent::Kind::quit:
        s.ended = true;
        return;
    }
}

std::string exploreStatus(const ExploreSession& s) {
    const Spins& spins = s.loop.spins;
    std::ostringstream text;
    text << "texspin: pass " << s.pass << ", angles " << spins.x.angle << ' ' << spins.y.angle
         << ' ' << spins.z.angle << ", speeds " << spins.x.speed << ' ' << spins.y.speed << ' '
         << spins.z.speed << ", " << mappingName(s.view.mapping);
    if (s.view.mapping == Mapping::difference) text << " (" << s.info.differing << " pixels)";
    if (s.view.outline) text << ", outline";
    text << ", " << (s.paused ? "paused" : "running") << ", " << passesPerSecond(s.speedLevel)
         << " passes/s";
    return text.str();
}

bool exploreTick(Platform& platform, ExploreSession& s) {
    InputEvent event;
    while (!s.ended && platform.nextInput(event)) applyInput(s, event);
    // Checked after the input and before drawing, so a failed platform is given no further frame.
    if (!platform.failure().empty()) s.ended = true;
    if (s.ended) {
        platform.setVideoMode(kModeText);
        return false;
    }
    FrameLoopState& loop = s.loop;
    drawExploreFrame(loop.scene, loop.tables, loop.render, loop.backBuffer, loop.spins.x.angle,
                     loop.spins.y.angle, loop.spins.z.angle, s.view, s.colours, s.scratch, s.info);
    platform.presentFrame(loop.backBuffer);
    // Drawing left the orientation rotated, and the next frame has to start from the unrotated
    // one.
    resetOrientation(loop.scene);
    const std::string status = exploreStatus(s);
    if (status != s.status) {
        s.status = status;
        platform.setStatus(status);
    }
    if (!s.paused) {
        // Credit is in passes times tickRate, so fractions carry over without rounding. At 70
        // passes and 60 ticks a second, a tick yields 1 pass and leaves 10; the sixth reaches 120
        // and yields 2.
        s.credit += passesPerSecond(s.speedLevel);
        const int64_t due = s.credit / s.tickRate;
        s.credit %= s.tickRate;
        for (int64_t k = 0; k < due; ++k) stepForward(s);
    }
    return true;
}

int runExploreLoop(Platform& platform, const FrameLoopConfig& config, int32_t tickRate) {
    // On the heap because the session holds several whole frames of pixels, a lot for a stack.
    const auto session = std::make_unique<ExploreSession>();
    startExplore(platform, *session, config, tickRate);
    while (exploreTick(platform, *session)) {
    }
    return 0;
}
