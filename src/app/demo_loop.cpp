// The demo's loops as the native commands run them: the texture's warning first, the loop's
// state off the stack.
#include <memory>
#include <ostream>

#include "app/demo_loop.h"
#include "app/texture_warning.h"
#include "explore/explore_session.h"

namespace {

void warnAboutTexture(const Options& options, std::ostream& err) {
    err << textureWarning(options.texture, options.textureTried, "running without it");
}

} // namespace

FrameLoopConfig frameLoopConfig(const Options& options) {
    FrameLoopConfig config;
    config.textureFile = options.texture.c_str();
    config.seed = options.seed;
    return config;
}

int runDemoLoop(Platform& platform, const Options& options, std::ostream& err) {
    warnAboutTexture(options, err);
    const auto state = std::make_unique<FrameLoopState>();
    return runFrameLoop(platform, *state, frameLoopConfig(options));
}

int runExploreDemo(Platform& platform, const Options& options, int32_t tickRate,
                   std::ostream& err) {
    warnAboutTexture(options, err);
    return runExploreLoop(platform, frameLoopConfig(options), tickRate);
}
