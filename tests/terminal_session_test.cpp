// The terminal session's parts that need no process of their own: the answers told apart from
// keystrokes, the mode chosen from the environment and the answers, and the restore, read
// back by libvterm and from a real pseudo-terminal.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/cleanup.h"
#include "platform/terminal/input.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/kitty.h"
#include "platform/terminal/query.h"

namespace {

// The defaults mean that nothing was heard, so a row lists values only up to the last one that
// differs. The rows are positional: a field added in the middle would shift the values after it.
struct InputCase {
    const char* name;
    std::vector<std::string> reads; // what arrives, read by read
    bool keystroke;
    int statusReports = 0;
    bool attributes = false;
    bool sixel = false;
    bool kitty = false;
    // -1 means no answer, because 0 is itself an answer a terminal can give.
    int syncOutput = -1;
    int cellWidth = 0;
    int cellHeight = 0;
    bool suspend = false;
    bool directColour = false;
    bool indexedColour = false;
    bool rgbCapability = false;
};

// Plays the reads 5 ms apart on an invented clock and settles after each, as a session does when
// input pauses. Rows that split right after an ESC need 5 ms to be less than kLoneEscapeMs;
// otherwise that ESC would already count as a key.
TerminalInput feed(const std::vector<std::string>& reads) {
    TerminalInput input;
    int64_t now = 0;
    for (const std::string& chunk : reads) {
        feedTerminalInput(input, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), now);
        now += 5;
        settleTerminalInput(input, now);
    }
    return input;
}

// One string per byte, the hardest split for the parser: every sequence has to survive between
// reads.
std::vector<std::string> bytewise(const std::string& s) {
    std::vector<std::string> out;
    for (const char c : s) out.emplace_back(1, c);
    return out;
}

// Answers and keys share the same introducers, so the rows set near neighbours against each other:
// a cursor report for row 1 looks like a modified F3 and counts as a key, while one for row 2 or
// 24 does not.
TEST(TerminalInput, AnswersAreParsedOutAndNeverCountAsKeys) {
    // Parameter 4 of the attributes answer stands for sixel. The plain xterm row below starts its
    // list with 64 and has no 4, so parameters must be compared whole and not searched for a
    // digit.
    const std::string xtermVt340 = "\x1b[?2026;0$y\x1b[?63;1;2;4;6;9;15;16;22;28c";
    const InputCase cases[] = {
        {"status report", {"\x1b[0n"}, false, 1},
        {"status report, byte by byte", bytewise("\x1b[0n\x1b[0n"), false, 2},
        {"xterm vt340: sync 0, sixel", {xtermVt340}, false, 0, true, true, false, 0},
        {"split across reads",
         {"\x1b[?2026;0", "$y\x1b[?63;1;2;", "4;6c"},
         false,
         0,
         true,
         true,
         false,
         0},
        {"plain xterm: no sixel",
         {"\x1b[?2;3S\x1b[?1;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
         false,
         0,
         true,
         false},
        {"tmux", {"\x1b[8;30;100t\x1b[?1;2c"}, false, 0, true, false},
        {"kitty OK, then DA1", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, false, 0, true, false, true},
        {"kitty OK split at the ST", {"\x1b_Gi=31;O", "K\x1b", "\\"}, false, 0, false, false, true},
        {"kitty refuses", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\"}, false},
        {"cell size", {"\x1b[6;17;8t"}, false, 0, false, false, false, -1, 8, 17},
        {"synchronized output", {"\x1b[?2026;2$y"}, false, 0, false, false, false, 2},
        {"an OSC answer ended by BEL", {"\x1b]11;rgb:0000/0000/0000\x07"}, false},
        {"a letter", {"q"}, true},
        {"Ctrl+C", {"\x03"}, true},
        {"Enter", {"\r"}, true},
        {"an arrow key", {"\x1b[A"}, true},
        {"a function key", {"\x1b[15~"}, true},
        {"F1 as SS3", {"\x1bOP"}, true},
        {"Alt+x", {"\x1bx"}, true},
        {"modified F3 is not a position report", {"\x1b[1;5R"}, true},
        {"a position report is no key", {"\x1b[2;3R\x1b[24;1R"}, false},
        {"Shift+F4 is not a graphics answer", {"\x1b[1;2S"}, true},
        {"an answer and a key in one read", {"\x1b[0nq"}, true, 1},
        {"a key in the middle of an answer", {"\x1b[?6", "q"}, true},
        {"Ctrl+Z suspends", {"\x1a"}, false, 0, false, false, false, -1, 0, 0, true},
        // The colours reported back (measured: xterm 379, mlterm 3.9, kitty 0.26).
        {"xterm: DECRQSS reports 24-bit colour", {"\x1bP1$r0;48:2::1:2:3m\x1b\\"}, false, 0,
         false, false, false, -1, 0, 0, false, true},
        {"kitty: DECRQSS, split", {"\x1bP1$r48:2:1", ":2:3m\x1b\\"}, false, 0, false, false,
         false, -1, 0, 0, false, true},
        {"mlterm: DECRQSS reports an index", {"\x1bP1$r0;48;5;16m\x1b\\"}, false, 0, false,
         false, false, -1, 0, 0, false, false, true},
        {"DECRQSS refused", {"\x1bP0$r\x1b\\"}, false},
        {"XTGETTCAP: RGB unknown", {"\x1bP0+r524742\x1b\\"}, false},
        {"XTGETTCAP: RGB known", {"\x1bP1+r524742=382F382F38\x1b\\"}, false, 0, false, false,
         false, -1, 0, 0, false, false, false, true},
    };
    // Every field is compared in every row, so an answer that also sets something it should not
    // fails too.
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TerminalInput input = feed(c.reads);
        EXPECT_EQ(input.keystroke, c.keystroke);
        EXPECT_EQ(input.answers.statusReports, c.statusReports);
        EXPECT_EQ(input.answers.attributes, c.attributes);
        EXPECT_EQ(input.answers.sixel, c.sixel);
        EXPECT_EQ(input.answers.kitty, c.kitty);
        EXPECT_EQ(input.answers.syncOutput, c.syncOutput);
        EXPECT_EQ(input.answers.cellWidth, c.cellWidth);
        EXPECT_EQ(input.answers.cellHeight, c.cellHeight);
        EXPECT_EQ(input.suspend, c.suspend);
        EXPECT_EQ(input.answers.directColour, c.directColour);
        EXPECT_EQ(input.answers.indexedColour, c.indexedColour);
        EXPECT_EQ(input.answers.rgbCapability, c.rgbCapability);
    }
}

// An ESC may be the Escape key or the first byte of an answer, and only time tells them apart.
TEST(TerminalInput, ALoneEscapeIsAKeyOnlyOnceNothingFollows) {
    TerminalInput input;
    const uint8_t escape = 0x1b;
    feedTerminalInput(input, &escape, 1, 1000);
    // One millisecond short of the limit the ESC is still pending, and the bytes that follow
    // complete it to a status report. The settle at 5000 then finds nothing left over.
    settleTerminalInput(input, 1000 + kLoneEscapeMs - 1);
    EXPECT_FALSE(input.keystroke); // the start of an answer, perhaps
    const std::string rest = "[0n";
    feedTerminalInput(input, reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), 1150);
    settleTerminalInput(input, 5000);
    EXPECT_FALSE(input.keystroke);
    EXPECT_EQ(input.answers.statusReports, 1);

    // With nothing after it, the ESC becomes a key at exactly kLoneEscapeMs, so the limit itself
    // is included.
    feedTerminalInput(input, &escape, 1, 6000);
    settleTerminalInput(input, 6000 + kLoneEscapeMs);
    EXPECT_TRUE(input.keystroke);
}

// A terminal that breaks off an answer must not keep the keys that come after it: a sequence
// or string with nothing added for a while is dropped, and Ctrl+C never belongs to a string.
TEST(TerminalInput, APartialAnswerBrokenOffSwallowsNoKeys) {
    struct Case {
        const char* name;
        std::string partial;
        int64_t pauseMs; // after the partial, before the key
        // The age of a partial must be noticed in both ways: by a settle during the pause, or,
        // without one, by the feed that brings the next key.
        bool settled;    // settleTerminalInput was called in the pause
        std::string key;
    };
    // The keys are chosen to be ones the partial could absorb. Space, 5 and 0 are valid inside a
    // CSI sequence and q is valid inside a string, so a parser that kept the partial would swallow
    // them. Ctrl+C is fed with no pause, as it has to get through without waiting for the limit.
    const Case cases[] = {
        {"CSI parameters, then Space", "\x1b[?62;", kPartialLimitMs, false, " "},
        {"CSI parameters, settled, then a digit", "\x1b[?62;", kPartialLimitMs, true, "5"},
        {"CSI begun, then 0", "\x1b[", kPartialLimitMs, false, "0"},
        {"CSI parameters, then Ctrl+C at once", "\x1b[?62;", 0, false, "\x03"},
        {"an APC string, then Ctrl+C at once", "\x1b_Gi=31;O", 0, false, "\x03"},
        {"a DCS string, then Ctrl+C at once", "\x1bP1+r52", 0, false, "\x03"},
        {"an APC string, then q", "\x1b_Gi=31;O", kPartialLimitMs, false, "q"},
        {"an APC string, settled, then q", "\x1b_Gi=31;O", kPartialLimitMs, true, "q"},
        {"a string's ESC, then Space", "\x1b_Gi=31;OK\x1b", kPartialLimitMs, false, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalInput input;
        feedTerminalInput(input, reinterpret_cast<const uint8_t*>(c.partial.data()),
                          c.partial.size(), 1000);
        if (c.settled) settleTerminalInput(input, 1000 + c.pauseMs);
        // Dropping a partial is not a keystroke in itself; only the key fed next may set it.
        EXPECT_FALSE(input.keystroke);
        feedTerminalInput(input, reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size(),
                          1000 + c.pauseMs);
        settleTerminalInput(input, 1000 + c.pauseMs);
        EXPECT_TRUE(input.keystroke);
    }
}

// Explore mode's keys and the mouse as events, the capture keys apart; none of them is an
// answer, and only the capture keys and mouse reports leave the demo running.
TEST(TerminalInput, KeysAndTheMouseBecomeEvents) {
    using Kind = InputEvent::Kind;
    // What is expected of one event. Keys and buttons leave dx and dy at 0; a drag gives cells
    // moved, the wheel its direction in dy.
    struct Event {
        Kind kind;
        InputKey key;
        int dx, dy;
    };
    // In the drag row the button goes down at column 10, row 5. The report at 13, 5 gives (3, 0)
    // and the one at 13, 3 gives (0, -2), so each move counts from the report before it and not
    // from the press. The final lower-case m marks the release. Wheel code 64 is +1 and 65 is -1.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Event> events;
        std::vector<InputKey> capture;
        bool keystroke;
    } cases[] = {
        {"explore's keys",
         " []0mOrq\x1b[C\x1b[D",
         {{Kind::key, InputKey::pause, 0, 0},    {Kind::key, InputKey::slower, 0, 0},
          {Kind::key, InputKey::faster, 0, 0},   {Kind::key, InputKey::normal, 0, 0},
          {Kind::key, InputKey::mapping, 0, 0},  {Kind::key, InputKey::outline, 0, 0},
          {Kind::key, InputKey::restart, 0, 0},  {Kind::key, InputKey::end, 0, 0},
          {Kind::key, InputKey::forward, 0, 0},  {Kind::key, InputKey::back, 0, 0}},
         {},
         true},
        {"Ctrl+C quits, x is no explore key", "x\x03", {{Kind::key, InputKey::none, 0, 0},
                                                       {Kind::quit, InputKey::none, 0, 0}},
         {}, true},
        {"a drag: down, two moves, up",
         "\x1b[<0;10;5M\x1b[<32;13;5M\x1b[<32;13;3M\x1b[<0;13;3m",
         {{Kind::pointerDown, InputKey::none, 0, 0},
          {Kind::drag, InputKey::none, 3, 0},
          {Kind::drag, InputKey::none, 0, -2},
          {Kind::pointerUp, InputKey::none, 0, 0}},
         {},
         false},
        {"the wheel", "\x1b[<64;1;1M\x1b[<65;1;1M",
         {{Kind::wheel, InputKey::none, 0, 1}, {Kind::wheel, InputKey::none, 0, -1}}, {}, false},
        {"a move without a button down is nothing", "\x1b[<35;4;4M", {}, {}, false},
        {"Ctrl+F5 and Ctrl+F7", "\x1b[15;5~\x1b[18;5~", {},
         {InputKey::screenshot, InputKey::recording}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalInput input;
        // No settle follows: each sequence here is complete, so its event must be there as soon as
        // the bytes are fed.
        feedTerminalInput(input, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                          0);
        // Fatal, since the loop indexes both lists by the expected count.
        ASSERT_EQ(input.events.size(), c.events.size());
        for (std::size_t k = 0; k < c.events.size(); ++k) {
            EXPECT_EQ(input.events[k].kind, c.events[k].kind) << k;
            EXPECT_EQ(input.events[k].key, c.events[k].key) << k;
            EXPECT_EQ(input.events[k].dx, c.events[k].dx) << k;
            EXPECT_EQ(input.events[k].dy, c.events[k].dy) << k;
        }
        // Copied into a vector so that order and number are compared in one step.
        EXPECT_EQ(std::vector<InputKey>(input.captureKeys.begin(), input.captureKeys.end()),
                  c.capture);
        // An unbound key such as x gives an event with InputKey::none and still counts as a
        // keystroke.
        EXPECT_EQ(input.keystroke, c.keystroke);
    }
}

// Fixes the order of precedence when environment and answers disagree.
TEST(TerminalMode, ChosenFromTheEnvironmentAndTheAnswers) {
    // Nothing answered at all, not even the attributes query; the sets below have attributes true,
    // as from a terminal that replied.
    TerminalAnswers none;
    TerminalAnswers sixel;
    sixel.attributes = sixel.sixel = true;
    TerminalAnswers kitty;
    kitty.attributes = kitty.kitty = true;
    // Starts from the kitty answers and adds sixel, to show which of the two image modes wins.
    TerminalAnswers both = kitty;
    both.sixel = true;
    TerminalAnswers direct; // Debian's xterm: DECRQSS reports the 24-bit colour back
    direct.attributes = direct.directColour = true;
    TerminalAnswers indexed; // mlterm: the 256-colour index it chose
    indexed.attributes = indexed.indexedColour = true;
    TerminalAnswers rgb;
    rgb.attributes = rgb.rgbCapability = true;
    constexpr Multiplexer no = Multiplexer::none;
    struct Case {
        const char* term;
        const char* colorTerm;
        Multiplexer multiplexer;
        TerminalAnswers answers;
        TerminalMode mode;
    };
    // Kitty goes before sixel, and sixel before the colour modes. Under tmux a sixel answer is
    // passed over for truecolor. Under screen neither COLORTERM nor a kitty or 24-bit answer
    // counts, and TERM alone decides between 256 and 16 colours. On linux the result is 16 colours
    // even with a sixel answer or COLORTERM set.
    const Case cases[] = {
        {"xterm-256color", "", no, none, TerminalMode::color256},
        {"xterm-256color", "truecolor", no, none, TerminalMode::truecolor},
        {"xterm-256color", "24bit", no, none, TerminalMode::truecolor},
        {"xterm-256color", "", no, sixel, TerminalMode::sixel},
        {"xterm-kitty", "truecolor", no, kitty, TerminalMode::kitty},
        {"xterm-256color", "truecolor", no, both, TerminalMode::kitty},
        {"xterm", "", no, direct, TerminalMode::truecolor},
        {"xterm", "", no, rgb, TerminalMode::truecolor},
        {"mlterm", "", no, indexed, TerminalMode::color256},
        {"tmux-256color", "", Multiplexer::tmux, sixel, TerminalMode::truecolor},
        {"screen", "", Multiplexer::tmux, none, TerminalMode::truecolor},
        {"screen", "truecolor", Multiplexer::screen, kitty, TerminalMode::color16},
        {"screen", "", Multiplexer::screen, none, TerminalMode::color16},
        {"screen-256color", "", Multiplexer::screen, direct, TerminalMode::color256},
        {"linux", "", no, sixel, TerminalMode::color16},
        {"linux", "truecolor", no, none, TerminalMode::color16},
        {"xterm", "", no, none, TerminalMode::color16},
        {"", "", no, none, TerminalMode::color16},
        {"dumb-unknown", "", no, sixel, TerminalMode::sixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " / " + c.colorTerm);
        TerminalEnvironment environment{c.term, c.colorTerm, c.multiplexer};
        EXPECT_EQ(chooseTerminalMode(environment, c.answers), c.mode);
    }
}

// Checks which environments get the string queries, then what the query text holds.
TEST(TerminalMode, TheKittyQueryIsNotSentWhereItWouldShow) {
    EXPECT_TRUE(askStringQueries({"xterm-256color", "", Multiplexer::none}));
    EXPECT_FALSE(askStringQueries({"tmux-256color", "", Multiplexer::tmux}));
    EXPECT_FALSE(askStringQueries({"screen", "", Multiplexer::screen}));
    EXPECT_FALSE(askStringQueries({"linux", "", Multiplexer::none}));
    const std::string all = terminalQueries(true, true);
    const std::string da1 = "\x1b[c";
    // Without this check a shorter text would make the unsigned subtraction below wrap around.
    ASSERT_GE(all.size(), da1.size());
    EXPECT_EQ(all.substr(all.size() - da1.size()), da1); // its answer ends the replies
    EXPECT_NE(all.find("\x1b_Gi=31,"), std::string::npos);
    EXPECT_NE(all.find("\x1b[16t"), std::string::npos);
    // Both flags are switched together here, so this shows that the two queries are optional but
    // not which flag controls which.
    EXPECT_EQ(terminalQueries(false, false).find("\x1b_G"), std::string::npos);
    EXPECT_EQ(terminalQueries(false, false).find("\x1b[16t"), std::string::npos);
}

// A libvterm screen that remembers the cursor's visibility and the alternate screen.
struct Screen {
    // The terminal owns its screen, so freeing vt is enough and the screen pointer is never freed
    // by itself.
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool cursorVisible = true;
    bool altScreen = false;
    // The tests rely on these sizes: 25 characters fill one row of 20 and leave 5 over.
    int rows = 10;
    int columns = 20;

    // The callbacks are installed before the reset so that properties it sets reach the two flags.
    Screen() {
        vt = vterm_new(rows, columns);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_enable_altscreen(screen, 1);
        // libvterm keeps the pointer and does not copy the table, so it must outlive the
        // constructor. All screens share it; the user pointer tells the lambda which one is meant.
        static VTermScreenCallbacks callbacks{};
        callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            auto* self = static_cast<Screen*>(user);
            if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean;
            if (prop == VTERM_PROP_ALTSCREEN) self->altScreen = value->boolean;
            return 1;
        };
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_reset(screen, 1);
    }
    ~Screen() { vterm_free(vt); }
    // A copy would free the same terminal twice, and the callbacks would go on reporting to the
    // original object.
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The parser keeps its state between calls, so a sequence cut off in one write is still open
    // in the next.
    void write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

    // An empty cell holds 0 and is returned as a space, so the result has exactly one character
    // per column. The cast suits the ASCII text used here.
    std::string row(int r) {
        std::string out;
        for (int c = 0; c < columns; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            out += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
        }
        return out;
    }

    VTermScreenCell cell(int r, int c) {
        VTermScreenCell out{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &out);
        return out;
    }
};

// After the leave sequence the screen is the one from before, the cursor shows, text wraps at
// the right edge again and has the default attributes, whatever was under way.
void expectRestored(Screen& screen) {
    EXPECT_FALSE(screen.altScreen);
    EXPECT_TRUE(screen.cursorVisible);
    // The text written before entering can only be seen again if the main screen is back with its
    // contents.
    EXPECT_EQ(screen.row(0).substr(0, 6), "before");
    // Row 5 on the wire is row 4 here. Of the 25 characters 20 fill it and 5 wrap to the next;
    // with autowrap still off, row 5 would stay empty.
    screen.write("\x1b[5;1H" + std::string(25, 'w'));
    EXPECT_EQ(screen.row(4), std::string(20, 'w'));
    EXPECT_EQ(screen.row(5).substr(0, 6), "wwwww ");
    // This cell was printed after the restore, so it shows the attributes now in force and not
    // those of older text.
    const VTermScreenCell cell = screen.cell(4, 0);
    EXPECT_FALSE(cell.attrs.bold);
    EXPECT_FALSE(cell.attrs.reverse);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
}

// The demo may be stopped in the middle of any write, so the leave sequence has to work from any
// parser state.
TEST(TerminalCleanup, TheLeaveSequenceRestoresEveryModeWhateverWasCutOff) {
    const char* cutOff[] = {
        "",                                    // between frames
        "\x1b[1;7;38;2;200;10",                // in the middle of a colour change
        "\x1b[1m\x1b[7m\x1b[48;5;21m\xe2\x96", // attributes set, half a character
        "\x1b_Ga=T,f=24,o=z;AAAAAAAA",         // in the middle of a kitty image
        "\x1bPq#0;2;0;0;0#0~~~~",              // in the middle of a sixel image
    };
    for (const char* tail : cutOff) {
        SCOPED_TRACE(tail);
        Screen screen;
        // Written to the main screen before entering; expectRestored looks for it afterwards.
        screen.write("before");
        screen.write(terminalEnterSequence());
        EXPECT_TRUE(screen.altScreen);
        EXPECT_FALSE(screen.cursorVisible);
        screen.write("\x1b[1;1H" + std::string(25, 'x')); // no autowrap: the rest stays on row 0
        EXPECT_EQ(screen.row(1), std::string(20, ' '));
        // This leaves the sequence open, so the leave sequence arrives inside it. If its first
        // bytes were swallowed as part of a colour or image, the modes they reset would stay set.
        screen.write(tail);
        screen.write(terminalLeaveSequence(true, kittyDeleteSequence()));
        expectRestored(screen);
    }
}

TEST(TerminalCleanup, WithoutAnAlternateScreenThePictureIsClearedAway) {
    // The Linux console draws on its one screen: what the demo drew there is cleared.
    Screen screen;
    // Undoes what the constructor enabled, so the enter sequence cannot switch screens and the
    // drawing lands on the only one.
    vterm_screen_enable_altscreen(screen.screen, 0);
    screen.write(terminalEnterSequence());
    // Leaves a coloured background in force when the leave sequence begins. An erase fills with
    // the current background, so the attributes have to be reset before the clearing.
    screen.write("\x1b[3;1H\x1b[48;2;200;0;0m picture");
    // The third argument asks for the screen to be cleared.
    screen.write(terminalLeaveSequence(false, "", true));
    for (int r = 0; r < screen.rows; ++r) EXPECT_EQ(screen.row(r), std::string(20, ' '));
    EXPECT_TRUE(screen.cursorVisible);
    // Row 2, column 3 lay under the picture, so its background tells whether the colour went with
    // the text.
    const VTermScreenCell cell = screen.cell(2, 3);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
}

// Works on the slave side of a pseudo-terminal, which has real modes and flags, while the master
// side shows what a terminal would receive.
TEST(TerminalCleanup, TheRestoreRoutinePutsBackModesAndFlagsOfARealTerminal) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // Modes and flags are read before anything is changed, as they are what the restore must
    // return to.
    termios saved{};
    ASSERT_EQ(tcgetattr(slave, &saved), 0);
    const int flags = fcntl(slave, F_GETFL);
    const std::string leave = terminalLeaveSequence(false, "");
    // Arming comes before the switch to raw mode, so there is no moment with changed modes and no
    // way back.
    armTerminalRestore(slave, saved, flags, leave);
    EXPECT_TRUE(terminalRestoreArmed());

    termios raw = saved;
    // Puts the terminal into the state of a running session: raw and non-blocking, both different
    // from what was saved.
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    ASSERT_EQ(fcntl(slave, F_SETFL, flags | O_NONBLOCK), 0);
    restoreTerminal();
    restoreTerminal(); // once per arming: nothing more is written
    EXPECT_FALSE(terminalRestoreArmed());

    termios now{};
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag, saved.c_lflag);
    EXPECT_EQ(now.c_iflag, saved.c_iflag);
    EXPECT_EQ(now.c_oflag, saved.c_oflag);
    // O_NONBLOCK must be gone again: the flag belongs to the open terminal, which a shell may
    // share, and would outlast the demo there.
    EXPECT_EQ(fcntl(slave, F_GETFL), flags);

    // The master reads the bytes the terminal got: the leave sequence, once, as written (the
    // restored modes turn nothing in it into something else).
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string got;
    char buffer[1024];
    // The master is non-blocking, so once the bytes are used up read fails and the loop ends
    // instead of waiting for more.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    EXPECT_EQ(got, leave);
    close(slave);
    close(master);
}

// When the terminal has gone away, the restore must give up on writing; if it kept trying, this
// test would never finish.
TEST(TerminalCleanup, TheRestoreRoutineEndsAtOnceOnATerminalGone) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios saved{};
    ASSERT_EQ(tcgetattr(slave, &saved), 0);
    const int flags = fcntl(slave, F_GETFL);
    // Set so that the last check can see the flags change back.
    fcntl(slave, F_SETFL, flags | O_NONBLOCK);
    armTerminalRestore(slave, saved, flags, terminalLeaveSequence(true, ""));
    close(master); // writes now fail with EIO
    restoreTerminal();
    EXPECT_FALSE(terminalRestoreArmed());
    // The slave descriptor stays open after the master is closed, so its flags can still be
    // restored, and must be even though the write failed.
    EXPECT_EQ(fcntl(slave, F_GETFL), flags);
    close(slave);
}

} // namespace
