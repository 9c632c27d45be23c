// BENCH.EXE PATH N: TEXSPIN.EXE's frame loop on the VGA for N passes of seed 7, drawn by the fast
// paths (PATH fast) or by the plain stepping loops alone (PATH stepping), then back to text
// mode, and the BIOS's timer ticks (18.2 a second) the passes took, on standard output.
// bench/dos_bench.py times it in DOSBox.
#include <cstdint>
#include <cstring>
#include <new>

#include "app/whole_number.h"
#include "dos/console.h"
#include "dos/real_mode.h"
#include "driver/frame_loop.h"
#include "platform/dos/dos_platform.h"

namespace {

// The DOS platform, with a keystroke once the passes are done.
struct CountedPlatform final : Platform {
    DosPlatform vga;
    uint64_t left = 0;
    void enterMode(uint8_t mode) override { vga.enterMode(mode); }
    void setPalette(const Palette& palette) override { vga.setPalette(palette); }
    void presentFrame(const BackBuffer& frame) override {
        vga.presentFrame(frame);
        --left;
    }
    bool keyWaiting() override { return left == 0; }
    uint16_t clockMilliseconds() override { return vga.clockMilliseconds(); }
};

alignas(FrameLoopState) unsigned char stateStorage[sizeof(FrameLoopState)];

} // namespace

extern "C" int dosMain(char* commandTail) {
    const int length = static_cast<uint8_t>(commandTail[0]);
    char* text = commandTail + 1;
    text[length < 127 ? length : 127] = 0;
    char* words[2] = {};
    int count = 0;
    for (char* p = text; *p != 0;) {
        while (*p == ' ' || *p == '\r') *p++ = 0;
        if (*p == 0) break;
        if (count < 2) words[count++] = p;
        while (*p != 0 && *p != ' ' && *p != '\r') ++p;
    }
    const auto passes = count == 2 ? parseWholeNumber(words[1], 1, 1000000) : std::nullopt;
    if (!passes || (std::strcmp(words[0], "fast") != 0 && std::strcmp(words[0], "stepping") != 0))
        return 2;
    const DrawPath path = std::strcmp(words[0], "fast") == 0 ? DrawPath::fast : DrawPath::stepping;

    FrameLoopState& state = *new (stateStorage) FrameLoopState;
    CountedPlatform platform;
    platform.left = *passes;
    FrameLoopConfig config;
    config.seed = 7;
    startFrameLoop(platform, state, config);
    const volatile uint32_t* ticks = atLinear<volatile uint32_t>(0x46C); // 0040:006C
    const uint32_t start = *ticks;
    while (runFramePass(platform, state, path)) {
    }
    TextLine line;
    line.add("ticks ").addDecimal(*ticks - start).add("\n");
    writeOut(line);
    return 0;
}
