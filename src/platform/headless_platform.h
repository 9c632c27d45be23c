#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// A platform without a display: it counts the presented frames and, with a dump folder,
// writes each as folder/frame-NNNNN.png. After the given number of presents it answers that
// a key is waiting, so the frame loop ends; a frame that cannot be written is its failure.
// Nothing is paced.
struct HeadlessPlatform final : Platform {
    HeadlessPlatform(uint64_t frameCount, std::string dumpFolder);

    void enterMode(uint8_t mode) override;
    void setPalette(const Palette& newPalette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    std::string_view failure() const override { return error; }

    uint64_t frames;
    std::string dumpDir; // empty: no dump
    Palette palette{};
    uint64_t presented = 0;

  private:
    std::string error; // the first failed write
};

// The name of frame number index in a dump folder: "frame-00000.png", "frame-00001.png", ...
std::string dumpFileName(uint64_t index);
