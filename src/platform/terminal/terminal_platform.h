#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/input.h"
#include "platform/terminal/query.h"
#include "platform/terminal/tty.h"

struct TerminalSettings {
    std::optional<TerminalMode> mode; // none: the best the terminal has
    std::optional<int> fps;           // passes per second; 0 runs unpaced; none: kDefaultFps
    bool explore = false; // explore mode: keys and the mouse as its input, the status as title
};

// How long the questions at the start may take in all, and how long a frame's status report
// is waited for before the next frame goes anyway.
inline constexpr int kQueryLimitMs = 300;
inline constexpr int kFrameAnswerLimitMs = 1000;
// How long the end waits for the terminal to take the last bytes and answer the last question.
inline constexpr int kLeaveLimitMs = 500;

// The demo drawn in the terminal it runs in. The graphics mode takes over the terminal (the
// alternate screen, the cursor hidden, raw mode) and the text mode gives it back as it was.
// Frames are sent at the demo's rate, but only when the terminal has taken the one before:
// after each frame it is asked for a status report, and the next frame waits for the answer
// (or a second at most); frames due meanwhile are skipped. Any keystroke ends the demo,
// Ctrl+Z suspends it, a resize lays the picture out again.
struct TerminalPlatform final : Platform {
    explicit TerminalPlatform(const TerminalSettings& settings);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    void enterMode(uint8_t mode) override;
    void setPalette(const Palette& palette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    bool nextInput(InputEvent& event) override;
    bool nextCaptureKey(InputKey& key) override;
    void setStatus(const std::string& text) override;
    std::string_view failure() const override { return error; }

    TerminalSettings settings;
    Tty tty;
    TerminalInput input;
    TerminalEnvironment environment;
    TerminalMode mode = TerminalMode::color16;
    TerminalGeometry geometry;
    TerminalEncoder encoder;
    Palette palette{};
    Pacing pacing;
    bool entered = false;
    bool asking = false;      // the questions are out; their last answer ends the wait
    bool answers = false;     // the terminal answered the attributes query: it answers reports
    bool syncOutput = false;  // it has synchronized output (mode 2026)
    bool quitReported = false;   // explore mode: the end was told as a quit event
    bool altScreenKnown = false; // GNU screen: whether it has an alternate screen was tried
    bool noAltScreen = false;    // it has none (screen's altscreen off)
    bool repaint = true;      // the next frame clears the screen and is laid out anew
    int reportsAsked = 0;     // status reports asked for so far
    int64_t flightSentMs = 0; // when the last frame was all written
    uint64_t presented = 0;   // frames the loop handed over
    uint64_t shown = 0;       // frames sent to the terminal
    int64_t firstShownMs = 0; // when the first and the last of them were sent
    int64_t lastShownMs = 0;
    std::string frameBytes;

  private:
    std::string error; // why the demo could not go on
    void enter();
    void leave(bool waitForAnswers);
    std::string leaveSequence(bool sync) const;
    void takeOver();
    bool probeAltScreen() const;
    void enterScreen();
    void ask();
    void suspend();
    void handleSignals();
    void exchange();
    void pump(int64_t untilMs, bool returnWhenReady);
    bool ready(int64_t nowMs) const;
    bool stop() const;
    void sendFrame(const BackBuffer& frame);
};
