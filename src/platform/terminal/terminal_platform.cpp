#include "platform/terminal/terminal_platform.h"

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/clock.h"
#include "platform/stop_signals.h"
#include "platform/terminal/cleanup.h"
#include "platform/terminal/kitty.h"
#include "platform/terminal/signals.h"

namespace {

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               PaceClock::now().time_since_epoch())
        .count();
}

int64_t msOf(PaceClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kStatusReport = "\x1b[5n";
// Sixel: xterm keeps every image drawn on the alternate screen, and a terminal that holds
// them stays slow for every program after (6-37 times slower) until they are gone; scrolling
// the alternate screen up past them, before leaving it, lets them go (as a reset would, which
// would also wipe the shell's screen).
constexpr std::string_view kSixelLeave = "\x1b[r\x1b[1000S";
// Explore mode: mouse buttons and moves while down reported (1000, 1002) as SGR reports
// (1006), and the title saved on the terminal's stack (22) to be put back (23) on leaving.
constexpr std::string_view kExploreEnter = "\x1b[22;0t\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kExploreLeave = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[23;0t";
// One centred line in place of the picture, in words that fit the terminal's width.
std::string tooSmallLine(const TerminalGeometry& geometry) {
    const int width = std::max(geometry.columns, 1);
    const std::string_view words = terminalTooSmallWords(width);
    const int column = (width - static_cast<int>(words.size())) / 2;
    const int row = std::max(geometry.rows, 1) / 2;
    std::string out = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    out.append(words);
    return out;
}

} // namespace

TerminalPlatform::TerminalPlatform(const TerminalSettings& terminalSettings)
    : settings(terminalSettings) {}

TerminalPlatform::~TerminalPlatform() {
    if (entered) leave(false);
}

void TerminalPlatform::enterMode(uint8_t videoMode) {
    if (videoMode == kModeGraphics) {
        if (!entered) enter();
        repaint = true;
    } else if (entered) {
        leave(!tty.gone && terminalHangupSignal() == 0);
    }
}

void TerminalPlatform::setPalette(const Palette& newPalette) {
    palette = newPalette;
}

uint16_t TerminalPlatform::clockMilliseconds() {
    return timeOfDayMilliseconds();
}

void TerminalPlatform::enter() {
    if (!openTty(tty, error)) return;
    entered = true;
    environment = readTerminalEnvironment();
    installTerminalSignalHandlers();
    takeTerminalResize();
    takeTerminalContinue();
    takeOver();
    ask();
    pacing = Pacing{};
    const int fps = settings.fps.value_or(kDefaultFps);
    if (fps > 0) startSelfPacing(pacing, fps);
}

// Raw mode and the demo's screen; the restore is armed before anything is changed. Inside
// GNU screen the alternate screen is first tried out (ask() then takes the screen over).
void TerminalPlatform::takeOver() {
    armTerminalRestore(tty.fd, tty.saved, tty.savedFlags, leaveSequence(true));
    if (!setRawMode(tty)) {
        error = rawModeFailure();
        return;
    }
    if (probeAltScreen()) {
        queueOutput(tty, "\x1b[?1049h");
    } else {
        enterScreen();
    }
    repaint = true;
}

bool TerminalPlatform::probeAltScreen() const {
    return environment.multiplexer == Multiplexer::screen && !altScreenKnown;
}

// Without an alternate screen what the shell showed is first scrolled up into the
// terminal's scrollback, so that the picture does not wipe it out.
void TerminalPlatform::enterScreen() {
    if (noAltScreen) queueOutput(tty, scrollIntoScrollback(geometry.rows));
    queueOutput(tty, terminalEnterSequence());
    if (settings.explore) queueOutput(tty, kExploreEnter);
}

// The questions, and the mode from their answers. A terminal that does not answer within the
// limit is taken to answer nothing; what it says later is still read as answers.
void TerminalPlatform::ask() {
    geometry = readTtyGeometry(tty);
    const bool probe = probeAltScreen();
    if (probe) queueOutput(tty, kAltScreenProbe);
    queueOutput(tty, terminalQueries(askStringQueries(environment), geometry.cellWidth == 0));
    asking = true;
    pump(nowMs() + kQueryLimitMs, false);
    asking = false;
    const TerminalAnswers& got = input.answers;
    answers = got.attributes;
    syncOutput = got.syncOutput == 1 || got.syncOutput == 2;
    if (geometry.cellWidth == 0 && got.cellWidth > 0) {
        geometry.cellWidth = got.cellWidth;
        geometry.cellHeight = got.cellHeight;
    }
    mode = settings.mode ? *settings.mode : chooseTerminalMode(environment, got);
    if (probe) {
        altScreenKnown = true;
        noAltScreen = altScreenMissing(got);
        enterScreen();
    }
    armTerminalRestore(tty.fd, tty.saved, tty.savedFlags, leaveSequence(true));
}

// What leaving this terminal sends: kitty's images deleted where they may be up; a terminal
// without an alternate screen (the Linux console, GNU screen with altscreen off) cleared.
std::string TerminalPlatform::leaveSequence(bool sync) const {
    std::string extra = mode == TerminalMode::kitty ? kittyDeleteSequence() : "";
    if (mode == TerminalMode::sixel) extra += kSixelLeave;
    if (settings.explore) extra += kExploreLeave;
    return terminalLeaveSequence(sync, extra, environment.term == "linux" || noAltScreen);
}

void TerminalPlatform::leave(bool waitForAnswers) {
    entered = false;
    if (tty.fd < 0) return;
    if (terminalRestoreArmed() && !tty.gone) {
        // The frame under way is cut off, with what the kernel still holds of it. Where the
        // terminal answers, the leave is followed by one more attributes query, whose answer
        // comes after those of every status report before: the terminal goes back to its
        // modes only once they are all read, since an answer coming later would be echoed
        // and typed into the shell.
        dropOutput(tty);
        tcflush(tty.fd, TCOFLUSH);
        queueOutput(tty, leaveSequence(syncOutput));
        const std::size_t leaveEnd = tty.pending.size();
        const int attributes = input.answers.attributeReports;
        const bool waitForLast = waitForAnswers && answers;
        if (waitForLast) queueOutput(tty, "\x1b[c");
        const int64_t limit = nowMs() + kLeaveLimitMs;
        for (;;) {
            exchange();
            const int64_t now = nowMs();
            const bool done =
                outputDone(tty) && (!waitForLast || input.answers.attributeReports > attributes);
            if (done || tty.gone || now >= limit) break;
            waitTty(tty, static_cast<int>(std::min<int64_t>(limit - now, 50)));
        }
        // All of it taken: the restore need not send it again.
        if (!tty.gone && (outputDone(tty) || tty.written >= leaveEnd)) terminalLeaveWritten();
    }
    restoreTerminal();
    if (!tty.gone) tcflush(tty.fd, TCIFLUSH);
    removeTerminalSignalHandlers();
    closeTty(tty);
}

void TerminalPlatform::suspend() {
    leave(true);
    stopLikeSigtstp();
    std::string reason;
    if (!openTty(tty, reason)) {
        error = reason;
        return;
    }
    entered = true;
    installTerminalSignalHandlers();
    takeTerminalContinue();
    takeTerminalResize();
    geometry.columns = readTtyGeometry(tty).columns;
    geometry.rows = readTtyGeometry(tty).rows;
    takeOver();
}

void TerminalPlatform::handleSignals() {
    if (takeTerminalResize()) {
        const TerminalGeometry now = readTtyGeometry(tty);
        geometry.columns = now.columns;
        geometry.rows = now.rows;
        if (now.cellWidth > 0) {
            geometry.cellWidth = now.cellWidth;
            geometry.cellHeight = now.cellHeight;
        }
        repaint = true;
    }
    // A hangup comes with SIGCONT (the kernel sends both): the terminal is gone, not resumed.
    if (takeTerminalContinue() && !tty.gone && terminalHangupSignal() == 0) {
        // Stopped and resumed by someone else: the shell may have changed the modes meanwhile.
        if (!setRawMode(tty)) error = rawModeFailure();
        queueOutput(tty, terminalEnterSequence());
        repaint = true;
    }
    if (input.suspend || takeTerminalSuspend()) {
        input.suspend = false;
        takeTerminalSuspend();
        suspend();
    }
}

bool TerminalPlatform::stop() const {
    return (input.keystroke && !settings.explore) || tty.gone || !error.empty() ||
           terminalHangupSignal() != 0 || stopSignalReceived() != 0;
}

bool TerminalPlatform::ready(int64_t now) const {
    if (!outputDone(tty)) return false;
    if (!answers || input.answers.statusReports >= reportsAsked) return true;
    return now - flightSentMs >= kFrameAnswerLimitMs;
}

// One round: writes what the terminal takes, reads what it sent.
void TerminalPlatform::exchange() {
    const bool writing = !outputDone(tty);
    writeSome(tty);
    if (writing && outputDone(tty)) flightSentMs = nowMs();
    uint8_t buffer[4096];
    for (std::size_t n; (n = readSome(tty, buffer, sizeof buffer)) > 0;)
        feedTerminalInput(input, buffer, n, nowMs());
    settleTerminalInput(input, nowMs());
}

// Writes and reads until untilMs, or until there is something to act on: a keystroke, a
// signal, the terminal gone, or (returnWhenReady) the terminal ready for the next frame.
void TerminalPlatform::pump(int64_t untilMs, bool returnWhenReady) {
    for (;;) {
        exchange();
        const int64_t now = nowMs();
        if (stop() || input.suspend) return;
        if (returnWhenReady && ready(now)) return;
        if (asking && input.answers.attributes) return; // the last answer is in
        if (now >= untilMs) return;
        int64_t wait = untilMs - now;
        if (input.state != TerminalInput::State::ground) wait = std::min<int64_t>(wait, 20);
        if (answers && outputDone(tty) && input.answers.statusReports < reportsAsked)
            wait = std::min<int64_t>(wait, flightSentMs + kFrameAnswerLimitMs - now + 1);
        waitTty(tty, static_cast<int>(std::clamp<int64_t>(wait, 0, 100)));
        if (tty.gone) return;
    }
}

void TerminalPlatform::presentFrame(const BackBuffer& frame) {
    ++presented;
    if (!entered || stop()) return;
    handleSignals();
    if (!entered || stop()) return;
    const PresentPlan plan = planPresent(pacing, PaceClock::now());
    if (plan.present) pump(msOf(plan.at), false);
    if (stop() || input.suspend) return;
    if (plan.present && ready(nowMs())) sendFrame(frame);
    pump(nowMs(), false);
}

void TerminalPlatform::sendFrame(const BackBuffer& frame) {
    frameBytes.clear();
    if (syncOutput) frameBytes += kSyncBegin;
    const bool wasRepaint = repaint;
    if (repaint) {
        // The encoder's repaint clears the screen; the images of a kitty layout before are
        // deleted first.
        if (mode == TerminalMode::kitty) frameBytes += kittyDeleteSequence();
        resetTerminalEncoder(encoder, mode, layoutTerminalPicture(mode, geometry));
        repaint = false;
    }
    if (encoder.layout.tooSmall) {
        if (!wasRepaint) return; // the line is up already
        frameBytes += "\x1b[0m\x1b[2J";
        frameBytes += tooSmallLine(geometry);
    } else {
        encodeTerminalFrame(encoder, frame, palette, frameBytes);
    }
    if (syncOutput) frameBytes += kSyncEnd;
    if (answers) {
        frameBytes += kStatusReport;
        ++reportsAsked;
    }
    queueOutput(tty, frameBytes);
    lastShownMs = nowMs();
    if (shown++ == 0) firstShownMs = lastShownMs;
}

bool TerminalPlatform::keyWaiting() {
    if (entered) {
        pump(nowMs(), false);
        handleSignals();
    }
    return stop() && error.empty(); // a failure is no keystroke: failure() tells it
}

bool TerminalPlatform::nextInput(InputEvent& event) {
    if (entered) {
        pump(nowMs(), false);
        handleSignals();
    }
    if (stop() && !quitReported) {
        quitReported = true;
        event = InputEvent{};
        event.kind = InputEvent::Kind::quit;
        return true;
    }
    if (input.events.empty()) return false;
    event = input.events.front();
    input.events.pop_front();
    if (event.kind == InputEvent::Kind::drag) {
        // Cells moved to frame pixels: the picture's cells cover the 320 x 200 frame.
        const TerminalLayout& l = encoder.layout;
        const int columns = l.columns > 0 ? l.columns : std::max(geometry.columns, 1);
        const int rows = l.rows > 0 ? l.rows : std::max(geometry.rows, 1);
        event.dx = event.dx * kScreenWidth * kDragUnitsPerPixel / columns;
        event.dy = event.dy * kScreenHeight * kDragUnitsPerPixel / rows;
    }
    return true;
}

bool TerminalPlatform::nextCaptureKey(InputKey& key) {
    if (input.captureKeys.empty()) return false;
    key = input.captureKeys.front();
    input.captureKeys.pop_front();
    return true;
}

// The status in the terminal's title (OSC 2), its control characters left out; the Linux
// console has no title.
void TerminalPlatform::setStatus(const std::string& text) {
    if (!entered || tty.gone || environment.term == "linux") return;
    std::string title = "\x1b]2;";
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) title += c;
    title += "\x1b\\";
    queueOutput(tty, title);
}
