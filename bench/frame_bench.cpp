// Cost of the work of one frame: clear, orientation, transform and both faces, at a few
// spin angles, with a synthetic texture (the pixels do not change the cost).
#include <benchmark/benchmark.h>

#include <memory>

#include "driver/scene.h"

namespace {

struct World {
    AngleTables tables;
    Texture texture{};
    Scene scene;
    RenderState render;
    BackBuffer frame{};

    World() {
        buildAngleTables(tables);
        for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 7);
        initScene(scene, texture.data());
    }
};

void frame(benchmark::State& state) {
    auto world = std::make_unique<World>();
    const auto sx = static_cast<int32_t>(state.range(0));
    const auto sy = static_cast<int32_t>(state.range(1));
    const auto sz = static_cast<int32_t>(state.range(2));
    for (auto _ : state) {
        world->frame.fill(0);
        drawScene(world->scene, world->tables, world->render, world->frame, sx, sy, sz);
        resetOrientation(world->scene);
        benchmark::DoNotOptimize(world->frame.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(frame)->Args({0, 0, 0})->Args({3, 2, 2})->Args({45, 30, 60})->Args({360, 360, 360});

// Only the orientation: up to 1080 one-degree steps.
void orientation(benchmark::State& state) {
    auto world = std::make_unique<World>();
    for (auto _ : state) {
        buildOrientation(world->tables, world->scene.object, 360, 360, 360);
        benchmark::DoNotOptimize(world->scene.object.orientation);
        resetOrientation(world->scene);
    }
}
BENCHMARK(orientation);

} // namespace
