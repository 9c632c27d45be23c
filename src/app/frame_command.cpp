// --frame X,Y,Z --output FILE: one frame of the scene written as a PNG file.
#include <iostream>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/texture_lookup.h"
#include "app/texture_warning.h"
#include "driver/frame_loop.h"
#include "driver/single_frame.h"
#include "explore/explore_frame.h"
#include "image/pcx.h"
#include "image/png_writer.h"

namespace {

// Allocated on the heap by runFrameCommand, so that the texture and the frame take no stack space.
struct FrameCommandState {
    Palette palette{};
    Texture texture{};
    BackBuffer frame{};
};

} // namespace

int runFrameCommand(const Options& options) {
    // The angles are dereferenced below, so a missing triple ends here, with the status
    // parseOptions gives a bad command line.
    if (!options.frame) return 2;
    const auto state = std::make_unique<FrameCommandState>();
    const char* file = options.texture.c_str();
    loadPcxPalette(file, state->palette);
    loadPcxTexture(file, state->texture);
    std::cerr << textureWarning(options.texture, options.textureTried, "drawing without it");

    const auto& [spinX, spinY, spinZ] = *options.frame;
    // The plain picture needs no explore machinery; affine or difference mapping, or an outline
    // over any mapping, takes the other branch.
    if (options.view.mapping == Mapping::exact && !options.view.outline) {
        renderSingleFrame(state->texture, spinX, spinY, spinZ, state->frame);
    } else {
        // Explore mode's frame, as the window shows it at these angles.
        const auto loop = std::make_unique<FrameLoopState>();
        const auto scratch = std::make_unique<ExploreScratch>();
        // The tables and the scene are filled before drawExploreFrame, which draws from both.
        buildAngleTables(loop->tables);
        initScene(loop->scene, state->texture.data());
        ExploreFrameInfo info;
        drawExploreFrame(loop->scene, loop->tables, loop->render, state->frame, spinX, spinY, spinZ,
                         options.view, pickOverlayColours(state->palette), *scratch, info);
    }

    std::string error;
    // Pixels are palette indices, so the palette goes into the file with them.
    if (!writeIndexedPng(options.output, state->frame, state->palette, error)) {
        std::cerr << "texspin: " << error << '\n';
        return 2;
    }
    return 0;
}
