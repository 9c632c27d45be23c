/*
 * Runs the frame loop without a display: presents are counted and optionally written as PNGs,
 * until the count or a stop signal ends the run.
 */
#include "platform/headless_platform.h"

#include <cstdio>
#include <utility>

#include "image/png_writer.h"
#include "platform/clock.h"
#include "platform/stop_signals.h"

HeadlessPlatform::HeadlessPlatform(uint64_t frameCount, std::string dumpFolder)
    : frames(frameCount), dumpDir(std::move(dumpFolder)) {}

void HeadlessPlatform::enterMode(uint8_t) {}

void HeadlessPlatform::setPalette(const Palette& newPalette) {
    palette = newPalette;
}

void HeadlessPlatform::presentFrame(const BackBuffer& frame) {
    const uint64_t index = presented++;
    // Once error is set nothing more is written, so the first reason stays, but presents still
    // count and the loop can end.
    if (dumpDir.empty() || !error.empty()) return;
    writeIndexedPng(dumpDir + "/" + dumpFileName(index), frame, palette, error);
}

bool HeadlessPlatform::keyWaiting() {
    return presented >= frames || stopSignalReceived() != 0;
}

uint16_t HeadlessPlatform::clockMilliseconds() {
    return timeOfDayMilliseconds();
}

std::string dumpFileName(uint64_t index) {
    char name[32];
    // Five digits are a minimum: index 100000 gets six.
    std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(index));
    return name;
}
