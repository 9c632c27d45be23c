#pragma once

// The start-up's way down to real mode (start.asm): a real-mode interrupt called with a full set
// of registers, and what the start-up found out about the image and the program.
#include <cstdint>

// The registers a real-mode interrupt gets and leaves; the byte layout start.asm copies.
struct RealModeRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0; // as the interrupt left them
    uint16_t unused = 0;
};
static_assert(sizeof(RealModeRegisters) == 36);

inline constexpr uint16_t kCarryFlag = 0x0001;

extern "C" {
// Calls real-mode interrupt vector with regs, which then hold the registers it returned with.
void realModeInterrupt(uint32_t vector, RealModeRegisters* regs);

extern uint32_t dosImageBase;           // the linear address of the image: pointer 0
extern uint16_t dosPspSegment;          // the program segment prefix
extern volatile uint8_t dosBreakPressed; // set by Ctrl+C or Ctrl+Break
extern char dosCommandTail[128];         // PSP:80h: a length byte, then the characters
}

// The real-mode segment and offset of a pointer into the image (all of it lies below 1 MB).
inline uint16_t realSegment(const void* p) {
    return static_cast<uint16_t>((dosImageBase + reinterpret_cast<uint32_t>(p)) >> 4);
}
inline uint16_t realOffset(const void* p) {
    return static_cast<uint16_t>((dosImageBase + reinterpret_cast<uint32_t>(p)) & 0xF);
}

// The memory at a linear address, as a pointer of the program.
template <typename T> T* atLinear(uint32_t address) {
    return reinterpret_cast<T*>(address - dosImageBase);
}

// INT 21h with AH = function and the other registers of regs, pointers given through DS:DX.
inline RealModeRegisters dosCall(RealModeRegisters regs) {
    realModeInterrupt(0x21, &regs);
    return regs;
}

// Ends the program with the exit status, through DOS.
[[noreturn]] void dosExit(int status);
