// Explore mode without a window: its input against the frame loop's own passes, and the
// affine filler and the overlays against the exact renderer.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/frame_loop.h"
#include "explore/affine_spans.h"
#include "explore/explore_frame.h"
#include "explore/explore_session.h"
#include "frame/back_buffer.h"
#include "image/pcx.h"
#include "math/invert.h"
#include "render/renderer.h"
#include "support/frame_keeper.h"

namespace {

// A namespace-scope string, because config() hands out its c_str(): the pointer has to stay valid
// for as long as a loop or session may read the configuration.
const std::string kTexture = TEXSPIN_SOURCE_DIR "/assets/s_brivel.pcx";

// Hands out scripted input and keeps every frame presented and status told.
struct InputPlatform final : FrameKeeper {
    // Events come out in the order they were queued, and false means that the queue is empty. One
    // exploreTick takes all that is waiting, so a test can queue several keys and see their joint
    // effect after a single tick.
    bool nextInput(InputEvent& event) override {
        if (inputs.empty()) return false;
        event = inputs.front();
        inputs.pop_front();
        return true;
    }
    // Only the latest text is kept, so a test has to look at it before the next tick replaces it.
    void setStatus(const std::string& text) override { status = text; }

    // The kind is left at InputEvent's default, which therefore has to be the key press. Set
    // repeat for the presses that a held key generates.
    void key(InputKey k, bool repeat = false) {
        InputEvent e;
        e.key = k;
        e.repeat = repeat;
        inputs.push_back(e);
    }
    // The unit of dx and dy depends on the kind: a drag counts 256ths of a frame pixel, so 10 *
    // 256 + 128 is 10.5 pixels, while the wheel gives whole notches in dy.
    void pointer(InputEvent::Kind kind, int32_t dx = 0, int32_t dy = 0) {
        InputEvent e;
        e.kind = kind;
        e.dx = dx;
        e.dy = dy;
        inputs.push_back(e);
    }

    std::deque<InputEvent> inputs;
    std::string status;
};

// Shared by the plain loop and the explore session, so that with equal seeds both start from the
// same state and their frames can be compared byte for byte.
FrameLoopConfig config(uint32_t seed) {
    FrameLoopConfig c;
    c.textureFile = kTexture.c_str();
    c.seed = seed;
    return c;
}

// The first passes of the plain frame loop for the seed.
std::vector<BackBuffer> plainFrames(uint32_t seed, std::size_t count) {
    FrameKeeper platform;
    auto state = std::make_unique<FrameLoopState>();
    startFrameLoop(platform, *state, config(seed));
    // Each pass presents one frame, which FrameKeeper stores, so element k of the result is the
    // picture of pass k, counted from 0. To look at plain[n] a test needs a count of at least n +
    // 1.
    for (std::size_t k = 0; k < count; ++k) runFramePass(platform, *state);
    return platform.frames;
}

// The spin state of the plain loop at pass n.
PassRecord plainRecord(uint32_t seed, uint64_t n) {
    FrameKeeper platform;
    auto state = std::make_unique<FrameLoopState>();
    startFrameLoop(platform, *state, config(seed));
    // Only the spins and the random state are advanced and nothing is drawn, which keeps thousands
    // of passes cheap. With n = 0 the record is the state as startFrameLoop left it, the one pass
    // 0 is drawn from.
    for (uint64_t k = 0; k < n; ++k) advanceSpins(state->spins, state->random);
    return PassRecord{state->spins, state->random};
}

// Compares what the next passes depend on: angle, speed and base of each spin, and the random
// generator's state. Equal angles alone would not do, since two states could show the same picture
// now and part on a later pass.
bool sameRecord(const PassRecord& a, const PassRecord& b) {
    auto same = [](const Spin& p, const Spin& q) {
        return p.angle == q.angle && p.speed == q.speed && p.base == q.base;
    };
    return same(a.spins.x, b.spins.x) && same(a.spins.y, b.spins.y) && same(a.spins.z, b.spins.z) &&
           a.random.x == b.random.x;
}

// A session with its scripted platform. At the default tick rate of 70 and normal speed, one tick
// is one pass. The constructor's body runs after both members exist, so startExplore gets a
// complete platform and session.
struct Explore {
    InputPlatform platform;
    std::unique_ptr<ExploreSession> session = std::make_unique<ExploreSession>();
    explicit Explore(uint32_t seed, int32_t tickRate = 70) {
        startExplore(platform, *session, config(seed), tickRate);
    }
    // Takes the queued input and shows a frame; false means that the session has ended, and then
    // no frame is added.
    bool tick() { return exploreTick(platform, *session); }
    // Needs at least one tick beforehand: starting a session presents nothing, and back() on an
    // empty list is undefined.
    const BackBuffer& shown() const { return platform.frames.back(); }
    std::array<int32_t, 3> angles() const {
        const Spins& s = session->loop.spins;
        return {s.x.angle, s.y.angle, s.z.angle};
    }
};

// After ten running ticks, frames 0 to 9 have been shown and the pass number already stands at 10,
// the next to draw. Pausing therefore shows plain[10], not plain[9] again, and the twenty paused
// ticks repeat it as frames 10 to 29.
TEST(ExploreTest, RunningShowsThePlainLoopsFramesAndPauseHoldsThePass) {
    const std::vector<BackBuffer> plain = plainFrames(7, 12);
    Explore e(7);
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(e.tick());
    for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(e.platform.frames[k], plain[k]) << "frame " << k;
    e.platform.key(InputKey::pause);
    for (int k = 0; k < 20; ++k) ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.session->pass, 10u);
    for (std::size_t k = 10; k < 30; ++k) EXPECT_EQ(e.platform.frames[k], plain[10]);
    EXPECT_NE(e.platform.status.find("pass 10,"), std::string::npos) << e.platform.status;
    EXPECT_NE(e.platform.status.find("paused"), std::string::npos);
    // Space again: the spin goes on from there.
    e.platform.key(InputKey::pause);
    // If the repeat toggled as well, the session would be paused again and the second tick would
    // still show plain[10]. As it is, the first tick shows plain[10] and advances, and the second
    // shows plain[11].
    e.platform.key(InputKey::pause, true); // a held Space repeats nothing
    ASSERT_TRUE(e.tick());
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.shown(), plain[11]);
}

TEST(ExploreTest, ForwardAndBackShowThePlainPasses) {
    const std::vector<BackBuffer> plain = plainFrames(3, 16);
    Explore e(3);
    e.platform.key(InputKey::pause);
    // The key is handled before the pass is drawn and advanced, so pausing ahead of the first tick
    // holds pass 0.
    ASSERT_TRUE(e.tick()); // pass 0, paused before it advanced
    EXPECT_EQ(e.shown(), plain[0]);
    const std::vector<std::pair<InputKey, std::size_t>> steps = {
        {InputKey::forward, 1}, {InputKey::forward, 2}, {InputKey::back, 1},
        {InputKey::back, 0},    {InputKey::back, 0},    {InputKey::forward, 1},
    };
    // The second step back from pass 0 stays at 0 instead of wrapping the unsigned pass number,
    // and the forward after it gives 1, so the extra press is not remembered either.
    for (const auto& [key, pass] : steps) {
        e.platform.key(key);
        ASSERT_TRUE(e.tick());
        EXPECT_EQ(e.session->pass, pass);
        EXPECT_EQ(e.shown(), plain[pass]) << "pass " << pass;
    }
    // Unlike Space, a held Right does repeat: one press and eleven repeats, all taken by one tick,
    // move from pass 1 to pass 13.
    for (int k = 0; k < 12; ++k) e.platform.key(InputKey::forward, k > 0);
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.shown(), plain[13]);
}

// Going back cannot be done by running the spins in reverse, so an earlier pass is reached by
// advancing again from a stored state. The result is checked against a plain run from the seed,
// random state included.
TEST(ExploreTest, PassesFarBackAreRecomputedFromCheckpoints) {
    Explore e(11);
    goToPass(*e.session, 3000);
    EXPECT_TRUE(sameRecord(PassRecord{e.session->loop.spins, e.session->loop.random},
                           plainRecord(11, 3000)));
    // The order matters: one step back, then two neighbouring passes, then nearly to the start,
    // and last a jump forward over passes already visited.
    for (const uint64_t p : {2999u, 1024u, 1023u, 5u, 2500u}) {
        goToPass(*e.session, p);
        EXPECT_EQ(e.session->pass, p);
        EXPECT_TRUE(sameRecord(PassRecord{e.session->loop.spins, e.session->loop.random},
                               plainRecord(11, p)))
            << "pass " << p;
    }
    // Three stored states at most after 3000 passes and the jumps: storage must not grow with each
    // pass, nor by visiting the same stretch twice.
    EXPECT_LE(e.session->checkpoints.size(), 3u);
}

// One frame pixel is one degree: dx turns about y and dy about x, while the wheel turns about z.
// The fraction of a degree is carried to the next drag, so slow movements are not lost.
TEST(ExploreTest, DragAndWheelTurnByWholeDegreesAndWrap) {
    Explore e(5);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(e.tick());
    const std::array<int32_t, 3> before = e.angles();
    const uint64_t pass = e.session->pass;
    // 10.5 frame pixels right and 3 up: 10 degrees about y, -3 about x; the half waits.
    e.platform.pointer(InputEvent::Kind::pointerDown);
    e.platform.pointer(InputEvent::Kind::drag, 10 * 256 + 128, -3 * 256);
    ASSERT_TRUE(e.tick());
    // The remainder of a negative number is negative in C++, hence the added 360: from 1 degree, a
    // turn by -3 gives -2, which becomes 358.
    auto wrap = [](int32_t a) { return ((a % 360) + 360) % 360; };
    EXPECT_EQ(e.angles(),
              (std::array<int32_t, 3>{wrap(before[0] - 3), wrap(before[1] + 10), before[2]}));
    // Turning by hand pauses the session by itself; no pause key was sent.
    EXPECT_TRUE(e.session->paused);
    e.platform.pointer(InputEvent::Kind::drag, 128, 0); // the other half: one more degree
    e.platform.pointer(InputEvent::Kind::pointerUp);
    // The release comes earlier in the queue, so by the time this drag is read the button is up
    // and its 50 pixels must not show in the angles below.
    e.platform.pointer(InputEvent::Kind::drag, 50 * 256, 0); // not held: nothing
    e.platform.pointer(InputEvent::Kind::wheel, 0, -2);      // two notches back about z
    ASSERT_TRUE(e.tick());
    const std::array<int32_t, 3> turned{wrap(before[0] - 3), wrap(before[1] + 11),
                                        wrap(before[2] - 2 * kWheelDegrees)};
    EXPECT_EQ(e.angles(), turned);
    // A turn changes the angles of the current pass, not its number.
    EXPECT_EQ(e.session->pass, pass);
    EXPECT_TRUE(e.session->paused);
    BackBuffer expected{};
    auto state = std::make_unique<FrameLoopState>();
    FrameKeeper quiet;
    // Serves to load the texture and set up the tables and the scene; the expected picture is then
    // drawn straight from the turned angles, without any explore code.
    startFrameLoop(quiet, *state, config(5));
    clearBackBuffer(expected);
    drawScene(state->scene, state->tables, state->render, expected, turned[0], turned[1],
              turned[2]);
    EXPECT_EQ(e.shown(), expected);

    // Space: the spin resumes from the new angles with the speeds it had; Left goes back to
    // what the pass before showed, Right to the turned pass again.
    const Spins held = e.session->loop.spins;
    e.platform.key(InputKey::pause);
    ASSERT_TRUE(e.tick());
    Spins next = held;
    // The turn must have stored a state for this very pass, since at() throws when there is none.
    // Its random state is what the next advance has to start from.
    RandomState random = e.session->checkpoints.at(pass).random;
    advanceSpins(next, random);
    EXPECT_EQ(e.session->loop.spins.x.angle, next.x.angle);
    EXPECT_EQ(e.session->loop.spins.y.angle, next.y.angle);
    EXPECT_EQ(e.session->loop.spins.z.angle, next.z.angle);
    // The resumed tick left the session at pass + 1, so two steps back reach pass - 1. The turn
    // must not reach back that far, so the plain loop's frame is expected there.
    e.platform.key(InputKey::pause);
    e.platform.key(InputKey::back);
    e.platform.key(InputKey::back);
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.shown(), plainFrames(5, pass)[pass - 1]);
    // Stepping forward has to take the stored, turned state. Advancing from pass - 1 would give
    // the plain angles and lose the turn.
    e.platform.key(InputKey::forward);
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.angles(), turned);
}

// Slower rates are 70 halved with the remainder dropped: 35, 17, 8, 4, 2, 1. Both ends hold:
// another press at 1 or at 1120, which is 70 * 16, changes nothing.
TEST(ExploreTest, SpeedKeysHalveAndDoubleThePassesPerSecond) {
    Explore e(1);
    const std::vector<std::pair<InputKey, int32_t>> keys = {
        {InputKey::slower, 35},   {InputKey::slower, 17},  {InputKey::slower, 8},
        {InputKey::slower, 4},    {InputKey::slower, 2},   {InputKey::slower, 1},
        {InputKey::slower, 1},    {InputKey::normal, 70},  {InputKey::faster, 140},
        {InputKey::faster, 280},  {InputKey::faster, 560}, {InputKey::faster, 1120},
        {InputKey::faster, 1120},
    };
    for (const auto& [key, rate] : keys) {
        e.platform.key(key);
        ASSERT_TRUE(e.tick());
        EXPECT_EQ(passesPerSecond(e.session->speedLevel), rate);
        EXPECT_NE(e.platform.status.find(", " + std::to_string(rate) + " passes/s"),
                  std::string::npos)
            << e.platform.status;
    }
    // Passes per frame at 70 frames a second: 16 at 1120, one every other at 35.
    const uint64_t at = e.session->pass;
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.session->pass, at + 16);
    // The two keys wait in the queue until the next tick, so the pass number read below is still
    // the one from before the change. Ten ticks at 35 / 70 of a pass each then add five passes.
    e.platform.key(InputKey::normal);
    e.platform.key(InputKey::slower);
    const uint64_t slow = e.session->pass;
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.session->pass, slow + 5);
}

// The view keys act while paused and leave the pass alone; restart discards a turn, and end stops
// the session before another frame is shown.
TEST(ExploreTest, MappingOutlineRestartAndEnd) {
    const std::vector<BackBuffer> plain = plainFrames(9, 3);
    Explore e(9);
    for (int k = 0; k < 40; ++k) ASSERT_TRUE(e.tick());
    e.platform.key(InputKey::pause);
    const std::vector<std::pair<std::string, std::string>> cycle = {
        {"affine", ""}, {"difference", " ("}, {"exact", ""}};
    // The mapping key goes round in a fixed order and is back at exact after three presses. Only
    // the difference view's name is followed by an opening bracket in the status.
    for (const auto& [name, extra] : cycle) {
        e.platform.key(InputKey::mapping);
        ASSERT_TRUE(e.tick());
        EXPECT_EQ(mappingName(e.session->view.mapping), name);
        EXPECT_NE(e.platform.status.find(", " + name + extra), std::string::npos)
            << e.platform.status;
    }
    e.platform.key(InputKey::outline);
    ASSERT_TRUE(e.tick());
    EXPECT_NE(e.platform.status.find(", outline"), std::string::npos);
    e.platform.key(InputKey::outline);
    e.platform.pointer(InputEvent::Kind::pointerDown);
    // A turn of 40 degrees about x, queued just before the restart. If restart reset only the pass
    // number and kept the angles, the frame below would not be plain[0].
    e.platform.pointer(InputEvent::Kind::drag, 0, 40 * 256);
    e.platform.key(InputKey::restart);
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.session->pass, 0u);
    EXPECT_EQ(e.shown(), plain[0]);
    e.platform.key(InputKey::pause); // resumes: pass 0 once more, then on
    ASSERT_TRUE(e.tick());
    ASSERT_TRUE(e.tick());
    ASSERT_TRUE(e.tick());
    EXPECT_EQ(e.shown(), plain[2]);

    e.platform.key(InputKey::end);
    // Queued behind the end key to show that later input cannot keep the session going: the tick
    // still returns false, adds no frame, and text mode is the last mode set.
    e.platform.key(InputKey::pause);
    const std::size_t shown = e.platform.frames.size();
    EXPECT_FALSE(e.tick());
    EXPECT_EQ(e.platform.frames.size(), shown);
    EXPECT_EQ(e.platform.modes.back(), kModeText);

    Explore q(9);
    q.platform.pointer(InputEvent::Kind::quit);
    EXPECT_FALSE(q.tick());
}

// One face of the scene at the angles drawn on its own, exactly and affinely.
struct FaceFrames {
    // Both frames start at colour 0 and stay so where a filler writes nothing. drawn remains false
    // when clipping leaves no polygon or no texels are mapped.
    BackBuffer exact{}, affine{};
    TexelMaps maps;
    bool drawn = false;
};

// Loads the texture and draws the whole scene once at the given angles. That picture is thrown
// away; the call is there to fill the scene's view-space corners, which face() reads. The texture
// is a member because the scene is given a pointer to its texels.
struct SceneAt {
    Texture texture{};
    std::unique_ptr<FrameLoopState> state = std::make_unique<FrameLoopState>();
    explicit SceneAt(std::array<int32_t, 3> angles) {
        loadPcxTexture(kTexture.c_str(), texture);
        buildAngleTables(state->tables);
        initScene(state->scene, texture.data());
        BackBuffer scratch{};
        drawScene(state->scene, state->tables, state->render, scratch, angles[0], angles[1],
                  angles[2]);
    }
    FaceFrames face(bool front) {
        Scene& s = state->scene;
        const FaceArray& x = front ? s.frontX : s.backX;
        const FaceArray& y = front ? s.frontY : s.backY;
        const FaceArray& z = front ? s.frontZ : s.backZ;
        FaceFrames f;
        ProjectedPolygon poly;
        // Any result but 1 means that there is no polygon to draw; the face then comes back with
        // two blank frames and drawn false.
        if (clipAndProject(poly, x.data(), y.data(), z.data(), 4) != 1) return f;
        Mat3 inverse;
        invert3x3(front ? frontTexCoords : backTexCoords, inverse);
        const Mat3 vertices = faceVertexMatrix(x, y, z);
        // The same state serves both fillers: the clip window used by the exact drawing is passed
        // on to mapFaceTexels, so both cover the same pixels.
        RenderState render;
        drawTexturedPolygon(render, f.exact, poly.polyX.data(), poly.polyY.data(), poly.polyCount,
                            s.object, inverse, vertices);
        TexturePlanes planes;
        // Has to come before the affine fill, which reads the maps and planes written here.
        f.drawn = mapFaceTexels(render.clip, poly, s.object, inverse, vertices, f.maps, planes);
        if (f.drawn) fillAffineFace(f.maps, planes, s.object, f.affine);
        return f;
    }
};

// An affine span takes its two end texels from the exact mapping and steps evenly between them. So
// the ends must agree in every row, while at these slanted angles the pixels between must not all
// agree.
TEST(AffineFillerTest, EndsAreExactAndTheMiddleOfASlantedSpanDiffers) {
    for (const std::array<int32_t, 3> angles :
         {std::array<int32_t, 3>{60, 20, 0}, {30, 45, 10}, {123, 234, 345}, {0, 70, 0}}) {
        SceneAt scene(angles);
        uint64_t differing = 0, rows = 0;
        for (const bool front : {true, false}) {
            const FaceFrames f = scene.face(front);
            if (!f.drawn) continue;
            for (std::size_t y = 0; y < kScreenHeight; ++y) {
                const std::size_t base = y * kScreenWidth;
                // Starting with first past the last column and last at 0 marks a row without
                // pixels: first stays greater than last and the row is skipped.
                std::size_t first = kScreenWidth, last = 0;
                for (std::size_t x = 0; x < kScreenWidth; ++x) {
                    const bool exactHere = f.maps.u[base + x] != kNoTexel;
                    // The texel maps hold the exact texels of the exact filler's pixels.
                    if (exactHere) {
                        first = std::min(first, x);
                        last = x;
                        EXPECT_EQ(f.exact[base + x],
                                  scene.texture[f.maps.v[base + x] * 128u + f.maps.u[base + x]]);
                    } else {
                        EXPECT_EQ(f.affine[base + x], 0) << "outside the span, row " << y;
                    }
                    // Counts differing colours, not differing texels, so two texels of the same
                    // colour are not seen as a difference.
                    differing += f.exact[base + x] != f.affine[base + x];
                }
                if (first > last) continue;
                ++rows;
                EXPECT_EQ(f.affine[base + first], f.exact[base + first]) << "row " << y;
                EXPECT_EQ(f.affine[base + last], f.exact[base + last]) << "row " << y;
            }
        }
        // Without these two bounds the test would also pass if nothing were drawn, or if the
        // affine filler were simply the exact one.
        EXPECT_GT(rows, 20u) << angles[0] << "," << angles[1] << "," << angles[2];
        EXPECT_GT(differing, 50u) << angles[0] << "," << angles[1] << "," << angles[2];
    }
}

// Parallel to the screen (turned about z alone), and turned about x alone, where every row
// keeps one depth: the perspective divide is the same all along each span.
TEST(AffineFillerTest, AFaceWhoseRowsKeepOneDepthIsExact) {
    for (const std::array<int32_t, 3> angles : {std::array<int32_t, 3>{0, 0, 0},
                                                {0, 0, 30},
                                                {0, 0, 45},
                                                {0, 0, 90},
                                                {0, 0, 200},
                                                {0, 0, 359},
                                                {60, 0, 0},
                                                {300, 0, 0}}) {
        SceneAt scene(angles);
        bool drawn = false;
        for (const bool front : {true, false}) {
            const FaceFrames f = scene.face(front);
            drawn |= f.drawn;
            // Compared even for a face that is not drawn: both frames must then be blank. The
            // check on drawn after the loop makes sure that at least one face was really filled.
            EXPECT_EQ(f.affine, f.exact) << angles[0] << "," << angles[1] << "," << angles[2];
        }
        EXPECT_TRUE(drawn);
    }
}

TEST(AffineFillerTest, DifferenceMarksExactlyThePixelsAffineChanges) {
    Texture texture{};
    Palette palette{};
    loadPcxTexture(kTexture.c_str(), texture);
    loadPcxPalette(kTexture.c_str(), palette);
    const OverlayColours colours = pickOverlayColours(palette);
    // Each call builds its own state and scratch, so no frame depends on the one before. info is
    // overwritten by every call and has to be read before the next.
    auto frameAs = [&](Mapping mapping, bool outline, ExploreFrameInfo& info) {
        auto state = std::make_unique<FrameLoopState>();
        buildAngleTables(state->tables);
        initScene(state->scene, texture.data());
        auto scratch = std::make_unique<ExploreScratch>();
        BackBuffer frame{};
        drawExploreFrame(state->scene, state->tables, state->render, frame, 40, 25, 15,
                         ExploreView{mapping, outline}, colours, *scratch, info);
        return frame;
    };
    ExploreFrameInfo info;
    const BackBuffer exact = frameAs(Mapping::exact, false, info);
    const BackBuffer affine = frameAs(Mapping::affine, false, info);
    const BackBuffer difference = frameAs(Mapping::difference, false, info);
    uint32_t count = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
        const bool differs = exact[i] != affine[i];
        count += differs;
        // The marking has to work in both directions: every pixel that affine changes carries the
        // mark, and every other one keeps its exact colour.
        EXPECT_EQ(difference[i], differs ? colours.mark : exact[i]) << "pixel " << i;
    }
    EXPECT_GT(count, 0u);
    EXPECT_EQ(info.differing, count);

    // The outline over the exact frame: only its own colours change pixels, the span rows are
    // those the exact frame has pixels in, and the vertices are marked.
    const BackBuffer outlined = frameAs(Mapping::exact, true, info);
    ASSERT_TRUE(info.faces[0].projected);
    EXPECT_EQ(info.faces[0].cutEdge, -1); // the scene never reaches the near plane
    for (std::size_t i = 0; i < exact.size(); ++i)
        if (outlined[i] != exact[i]) {
            EXPECT_TRUE(outlined[i] == colours.outline || outlined[i] == colours.rows) << i;
        }
    for (std::size_t y = 0; y < kScreenHeight; ++y) {
        bool any = false;
        // Takes any colour other than 0 as drawn, which relies on the cleared background being 0.
        for (std::size_t x = 0; x < kScreenWidth; ++x) any |= exact[y * kScreenWidth + x] != 0;
        EXPECT_EQ(info.spanRows[y], any) << "row " << y;
    }
    const ProjectedPolygon& p = info.faces[0].poly;
    for (int i = 0; i < p.polyCount; ++i)
        if (p.polyX[i] >= 0 && p.polyX[i] < kScreenWidth && p.polyY[i] >= 0 &&
            p.polyY[i] < kScreenHeight) {
            // The vertex must have the outline's colour, not that of the rows, even where both
            // fall on it. Vertices off the frame are left out by the condition above, as their
            // index would be wrong or out of range.
            EXPECT_EQ(outlined[static_cast<std::size_t>(p.polyY[i]) * kScreenWidth +
                               static_cast<std::size_t>(p.polyX[i])],
                      colours.outline);
        }
}

// The fifth entry of each array repeats the first corner and closes the outline. Two corners
// behind the plane leave four vertices, two corners and two crossings; one behind leaves five.
// Either way, the edge that runs along the plane joins the two crossings.
TEST(OverlayTest, TheNearPlanesCutIsTheEdgeBetweenTheTwoCrossings) {
    // Faces partly behind the near plane (z = 200), in each of the clipper's two orders.
    const std::vector<std::array<int32_t, 5>> depths = {{100, 100, 300, 300, 100},
                                                        {300, 100, 100, 300, 300},
                                                        {300, 300, 100, 300, 300},
                                                        {100, 300, 300, 300, 100}};
    const std::array<int32_t, 5> x{-50, -50, 50, 50, -50}, y{-50, 50, 50, -50, -50};
    for (const auto& z : depths) {
        ProjectedPolygon poly;
        ASSERT_EQ(clipAndProject(poly, x.data(), y.data(), z.data(), 4), 1);
        const int cut = nearPlaneEdge(z.data(), 4);
        ASSERT_GE(cut, 0);
        ASSERT_LT(cut, poly.polyCount);
        // The crossings are projected at scale 1: 160 - x, 100 - y with |x|, |y| = 50 on
        // one axis; every other vertex is a corner in front, at 200 / 300 of its size.
        for (int i = 0; i < poly.polyCount; ++i) {
            // The modulo is for a cut that begins at the last vertex and ends at vertex 0.
            const bool crossing = i == cut || i == (cut + 1) % poly.polyCount;
            // Between (-50, 50, 100) and (50, 50, 300) the plane z = 200 is met at (0, 50), which
            // gives dx 0 and dy 50. A corner in front is drawn at 50 * 200 / 300, or 33 after
            // truncation.
            const int32_t dx = std::abs(poly.polyX[i] - 160), dy = std::abs(poly.polyY[i] - 100);
            if (crossing)
                EXPECT_TRUE(dx == 50 || dy == 50) << i;
            else
                EXPECT_TRUE(dx == 33 && dy == 33) << i << ": " << dx << "," << dy;
        }
    }
    const std::array<int32_t, 5> front{300, 300, 300, 300, 300};
    // With no corner behind the plane there is no cut, and -1 says so.
    EXPECT_EQ(nearPlaneEdge(front.data(), 4), -1);
}

TEST(OverlayTest, LinesFarOffTheFrameAreClippedToIt) {
    BackBuffer frame{};
    // The ends are 4000000000 apart, more than an int32_t holds, so the differences need wider
    // arithmetic. Clipping must not shift the line either: it still has to pass through (k, k) in
    // each row.
    drawLine(frame, -2000000000, -2000000000, 2000000000, 2000000000, 9);
    for (int k = 0; k < kScreenHeight; ++k)
        EXPECT_EQ(frame[static_cast<std::size_t>(k) * kScreenWidth + static_cast<std::size_t>(k)],
                  9);
    drawLine(frame, -5, 400, 2000000000, 400, 7); // wholly below the frame
    // The widest span the coordinates allow, 2^32 - 1, far above the frame; like the line below
    // the frame, it must leave no pixel.
    drawLine(frame, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, 7);
    for (const uint8_t p : frame) EXPECT_NE(p, 7);
}

} // namespace
