#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// A platform without a display: it counts the presented frames and, with a dump folder,
// writes each as folder/frame-NNNNN.png. After the given number of presents it answers that
// a key is waiting, so the frame loop ends. Nothing is paced.
struct HeadlessPlatform final : Platform {
    HeadlessPlatform(uint64_t frameCount, std::string dumpFolder);

    void setVideoMode(uint8_t mode) override;
    void setPalette(const Palette& newPalette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;

    uint64_t frames;
    std::string dumpDir; // empty: no dump
    Palette palette{};
    uint64_t presented = 0;
    std::string error; // the first failed write; the loop is ended at the next key test
};

// The name of frame number index in a dump folder: "frame-00000.png", "frame-00001.png", ...
std::string dumpFileName(uint64_t index);
