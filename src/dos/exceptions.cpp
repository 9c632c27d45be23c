// What happens when the processor raises an exception in the program: the text screen comes
// back, one line tells which exception and where, and the program ends with status 3.
#include <cstdint>

#include "dos/console.h"
#include "dos/real_mode.h"

namespace {

const char* exceptionName(uint32_t vector) {
    switch (vector) {
    case 0: return "divide error";
    case 1: return "debug";
    case 2: return "non-maskable interrupt";
    case 3: return "breakpoint";
    case 4: return "overflow";
    case 5: return "bound range exceeded";
    case 6: return "invalid opcode";
    case 7: return "no coprocessor";
    case 8: return "double fault";
    case 9: return "coprocessor segment overrun";
    case 10: return "invalid TSS";
    case 11: return "segment not present";
    case 12: return "stack fault";
    case 13: return "general protection fault";
    case 14: return "page fault";
    case 16: return "floating-point error";
    case 17: return "alignment check";
    default: return "unexpected interrupt";
    }
}

} // namespace

extern "C" [[noreturn]] void dosException(uint32_t vector, uint32_t address, uint32_t errorCode) {
    RealModeRegisters r;
    r.eax = 0x0003; // text mode 03h
    realModeInterrupt(0x10, &r);
    TextLine line;
    line.add("texspin: processor exception ").addDecimal(vector).add(" (").add(exceptionName(vector));
    if (errorCode != 0) line.add(", error code ").addHex(errorCode, 4);
    line.add(") at ").addHex(address, 8).add(" in the program; it stopped there\n");
    writeOut(line);
    dosExit(3);
}
