// The shared core's frames for a seed, as numbers: one line a frame with the spin angles, a hash
// of the frame and hashes of the face's matrices and view-space corners, after the angle tables'
// hash. Built once for x86-64 and once as an i386 process with the DOS build's flags, whose
// x87 arithmetic (53-bit precision, as the DOS start-up sets it), sin and cos and 64-bit
// division are the DOS program's: the two must print the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dos/x87.h"
#include "driver/frame_loop.h"

namespace {

uint64_t hashBytes(const void* data, std::size_t size, uint64_t h = 14695981039346656037u) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211u;
    return h;
}

struct HashingPlatform final : Platform {
    explicit HashingPlatform(int frames) : left(frames) {}
    void enterMode(uint8_t) override {}
    void setPalette(const Palette&) override {}
    void presentFrame(const BackBuffer& frame) override {
        const Scene& s = state->scene;
        uint64_t geometry = hashBytes(&s.vertexMatrix, sizeof s.vertexMatrix);
        geometry = hashBytes(&s.texCoordInverse, sizeof s.texCoordInverse, geometry);
        geometry = hashBytes(s.frontX.data(), sizeof s.frontX, geometry);
        geometry = hashBytes(s.frontY.data(), sizeof s.frontY, geometry);
        geometry = hashBytes(s.frontZ.data(), sizeof s.frontZ, geometry);
        std::printf("%d %d %d %016llx %016llx\n", static_cast<int>(state->spins.x.angle),
                    static_cast<int>(state->spins.y.angle), static_cast<int>(state->spins.z.angle),
                    static_cast<unsigned long long>(hashBytes(frame.data(), frame.size())),
                    static_cast<unsigned long long>(geometry));
        --left;
    }
    bool keyWaiting() override { return left <= 0; }
    uint16_t clockMilliseconds() override { return 0; }

    const FrameLoopState* state = nullptr;
    int left;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: core_frames TEXTURE SEED FRAMES\n");
        return 2;
    }
    setX87DoublePrecision();
    const auto state = std::make_unique<FrameLoopState>();
    HashingPlatform platform(std::atoi(argv[3]));
    platform.state = state.get();
    FrameLoopConfig config;
    config.textureFile = argv[1];
    config.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    startFrameLoop(platform, *state, config);
    std::printf("tables %016llx %016llx\n",
                static_cast<unsigned long long>(
                    hashBytes(state->tables.sineTable.data(), sizeof state->tables.sineTable)),
                static_cast<unsigned long long>(
                    hashBytes(&state->tables, sizeof state->tables)));
    while (runFramePass(platform, *state)) {
    }
    return 0;
}
