#include "platform/dos/dos_platform.h"

#include "dos/real_mode.h"

namespace {

constexpr uint32_t kVgaMemory = 0xA0000; // mode 13h's picture, rows of 320 bytes
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;

inline void outByte(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

} // namespace

void DosPlatform::enterMode(uint8_t mode) {
    RealModeRegisters r;
    r.eax = mode; // AH = 00h: set the mode
    realModeInterrupt(0x10, &r);
}

void DosPlatform::setPalette(const Palette& palette) {
    outByte(kDacWriteIndex, 0);
    for (const uint8_t component : palette) outByte(kDacData, component);
}

void DosPlatform::presentFrame(const BackBuffer& frame) {
    // 16000 moves of four bytes, from the lowest address up.
    void* to = atLinear<uint8_t>(kVgaMemory);
    const void* from = frame.data();
    uint32_t words = frame.size() / 4;
    asm volatile("rep movsl" : "+D"(to), "+S"(from), "+c"(words) : : "memory");
}

bool DosPlatform::keyWaiting() {
    RealModeRegisters r;
    r.eax = 0x0B00;
    r = dosCall(r);
    // Ctrl+C and Ctrl+Break never reach the keyboard buffer: they end the demo as a key does.
    return (r.eax & 0xFF) != 0 || dosBreakPressed != 0;
}

uint16_t DosPlatform::clockMilliseconds() {
    RealModeRegisters r;
    r.eax = 0x2C00;
    r = dosCall(r);
    return static_cast<uint16_t>((r.edx & 0xFF) * 10); // DL: hundredths
}
