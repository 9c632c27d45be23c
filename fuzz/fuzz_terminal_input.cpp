// Arbitrary bytes from the terminal, in arbitrary pieces at arbitrary times, into the parser
// that splits them into answers and keystrokes: nothing it keeps may grow without bound,
// nothing it counts may go wrong, whatever is pending ends once nothing has come for its time
// limit, and Ctrl+C is a keystroke whatever came before it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "platform/terminal/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    TerminalInput input;
    int64_t now = 0;
    while (in.remaining_bytes() > 0) {
        // A piece of what the terminal sent, then maybe a quiet while.
        now += in.ConsumeIntegralInRange<int64_t>(0, 3000);
        const std::vector<uint8_t> piece =
            in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64));
        feedTerminalInput(input, piece.data(), piece.size(), now);
        if (in.ConsumeBool()) settleTerminalInput(input, now + in.ConsumeIntegralInRange<int64_t>(0, 3000));
        const TerminalAnswers& a = input.answers;
        if (input.sequence.size() > 4096 || a.statusReports < 0 || a.attributeReports < 0 ||
            a.cellWidth < 0 || a.cellHeight < 0 || (a.attributeReports > 0) != a.attributes)
            std::abort();
    }
    // Ctrl+C after all of it, at once or later.
    TerminalInput interrupted = input;
    interrupted.keystroke = false;
    const uint8_t ctrlC = 0x03;
    feedTerminalInput(interrupted, &ctrlC, 1, now + (size % 2 ? 0 : 1));
    if (!interrupted.keystroke) std::abort();
    // Nothing more: once the longest time limit has gone by, nothing is pending.
    settleTerminalInput(input, now + kPartialLimitMs + kLoneEscapeMs + 1);
    if (input.state != TerminalInput::State::ground) std::abort();
    return 0;
}
