/*
 * Counts presented frames and turns count and elapsed time into a status line. presentFrame
 * decides when a line is due, show writes it and notes the time, and finishProgress writes the
 * last one and ends the line.
 */
#include "capture/progress.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace {

void show(ProgressPlatform& p, ProgressPlatform::Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - p.start).count();
    // Back to the start of the line, the new text, then clear what is left of the old one.
    *p.out << '\r' << progressLine(p.done, p.total, seconds) << "\x1b[K" << std::flush;
    p.lastShown = now;
    p.shown = true;
}

} // namespace

// start is read from the given clock, so timing must stay declared before it.
ProgressPlatform::ProgressPlatform(Platform& wrapped, uint64_t totalFrames, std::ostream* output,
                                   ProgressTiming when)
    : ForwardingPlatform(wrapped), total(totalFrames), out(output), timing(std::move(when)),
      start(timing.now()) {}

void ProgressPlatform::presentFrame(const BackBuffer& frame) {
    inner.presentFrame(frame);
    ++done;
    if (!out) return;
    const Clock::time_point now = timing.now();
    // With the default timing, frames at 0.9, 1.0, 1.1 and 1.25 s show a line at 1.0 and 1.25
    // only.
    if (now - start >= timing.firstLine && (!shown || now - lastShown >= timing.interval))
        show(*this, now);
}

void finishProgress(ProgressPlatform& progress) {
    if (!progress.out || !progress.shown) return;
    // Ignores the interval, so frames counted since the last line are included.
    show(progress, progress.timing.now());
    *progress.out << '\n' << std::flush;
}

std::string progressLine(uint64_t done, uint64_t total, double seconds) {
    char line[160];
    const double fps = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    int length = std::snprintf(line, sizeof line, "texspin: %llu/%llu frames, %.0f fps",
                               static_cast<unsigned long long>(done),
                               static_cast<unsigned long long>(total), fps);
    // No estimate without a rate, which would divide by zero, or with done above total, where the
    // unsigned difference would wrap.
    if (fps > 0 && done <= total) {
        // Rounded to the nearest second: 100 of 1000 frames after 2 s is 50 fps, so 18 s are left,
        // shown as 0:18.
        const auto left =
            static_cast<unsigned long long>(static_cast<double>(total - done) / fps + 0.5);
        // 3725 s becomes 1:02:05; below an hour the hours are left out.
        if (left >= 3600)
            std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                          ", %llu:%02llu:%02llu left", left / 3600, left / 60 % 60, left % 60);
        else
            std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                          ", %llu:%02llu left", left / 60, left % 60);
    }
    return line;
}
