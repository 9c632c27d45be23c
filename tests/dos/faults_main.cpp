// FAULTS.EXE KIND: the DOS start-up and run-time of TEXSPIN.EXE, made to fault in graphics mode,
// so that the test sees what a processor exception in the demo does: gp loads a selector past
// the descriptor table (#GP), ud runs an invalid opcode, de divides by zero, and irq first stays
// in protected mode until the BIOS has counted three timer ticks (IRQ 0 arrives on vector 8,
// the double fault's, and must reach the BIOS) and then takes the #GP. Nothing of KIND: status 0.
#include <cstdint>
#include <cstring>

#include "dos/real_mode.h"
#include "platform/dos/dos_platform.h"

namespace {

[[noreturn]] void generalProtection() {
    asm volatile("movw $0x7B, %%ax\n\tmovw %%ax, %%ds" : : : "eax", "memory");
    __builtin_unreachable();
}

} // namespace

extern "C" int dosMain(char* commandTail) {
    const int length = static_cast<uint8_t>(commandTail[0]);
    char* kind = commandTail + 1;
    kind[length < 127 ? length : 127] = 0;
    while (*kind == ' ') ++kind;
    for (char* p = kind; *p != 0; ++p)
        if (*p == ' ' || *p == '\r') *p = 0;

    DosPlatform platform;
    platform.setVideoMode(kModeGraphics);
    if (std::strcmp(kind, "gp") == 0) generalProtection();
    if (std::strcmp(kind, "ud") == 0) asm volatile("ud2");
    if (std::strcmp(kind, "de") == 0) {
        uint32_t quotient = 7, remainder = 0, zero = 0;
        asm volatile("divl %2" : "+a"(quotient), "+d"(remainder) : "r"(zero));
    }
    if (std::strcmp(kind, "irq") == 0) {
        const volatile uint32_t* ticks = atLinear<volatile uint32_t>(0x46C); // 0040:006C
        const uint32_t start = *ticks;
        while (*ticks - start < 3) {
        }
        generalProtection();
    }
    platform.setVideoMode(kModeText);
    return 0;
}
