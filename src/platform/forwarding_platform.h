#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// A platform that hands every call on to the one it wraps: the base of wrappers that watch
// or add to a few calls (capture, progress) and leave the rest as they are.
struct ForwardingPlatform : Platform {
    explicit ForwardingPlatform(Platform& wrapped) : inner(wrapped) {}

    void enterMode(uint8_t mode) override { inner.enterMode(mode); }
    void setPalette(const Palette& palette) override { inner.setPalette(palette); }
    void presentFrame(const BackBuffer& frame) override { inner.presentFrame(frame); }
    bool keyWaiting() override { return inner.keyWaiting(); }
    uint16_t clockMilliseconds() override { return inner.clockMilliseconds(); }
    std::string_view failure() const override { return inner.failure(); }
    bool nextInput(InputEvent& event) override { return inner.nextInput(event); }
    bool nextCaptureKey(InputKey& key) override { return inner.nextCaptureKey(key); }
    void setStatus(const std::string& text) override { inner.setStatus(text); }
    void setLook(Look look) override { inner.setLook(look); }

    Platform& inner;
};
