/*
 * Scales the frame to the output with OpenGL: one program per look draws a single rectangle and
 * takes its per-column and per-row numbers from table textures. startGpuScaler has to succeed
 * first; until then loadGpuFrame and drawGpuPicture return at once. A draw remakes a look's tables
 * only when the layout they were made for no longer matches, then binds the program, textures and
 * uniforms again. All state lives in the GpuScaler passed in, which stopGpuScaler empties so that
 * it can be started anew.
 */
#include "platform/gpu/gpu_scaler.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "frame/buffers.h"
#include "look/crt_shader.h"
#include "platform/cpu_scaler.h"
#include "platform/gpu/crt_tables.h"
#include "platform/gpu/shader_sources.h"

namespace {

constexpr std::string_view kEsVersion = "#version 300 es";

// The text of a shader of platform/gpu/shaders, or the CRT look's ("crt.frag", made with the
// model's constants). The version line of GLSL ES 3.00 becomes desktop OpenGL's 3.30 (whose
// language takes the rest as it is) outside an ES context.
std::string shaderText(std::string_view file, bool es) {
    // Generated in the dialect asked for, so it needs no exchange of the version line.
    if (file == "crt.frag")
        return crtFragmentShader(es ? ShaderDialect::es300 : ShaderDialect::core330);
    std::string text(shaderSource(file));
    // A text that does not begin with the ES version line passes unchanged; an empty one stays
    // empty, which compile takes as an unknown name.
    if (!es && text.compare(0, kEsVersion.size(), kEsVersion) == 0)
        text.replace(0, kEsVersion.size(), "#version 330 core");
    return text;
}

// Returns a shader object the caller must delete, or 0 with the file's name and the reason in
// error.
GLuint compile(GLenum kind, std::string_view file, bool es, std::string& error) {
    const std::string text = shaderText(file, es);
    if (text.empty()) {
        error = "no shader " + std::string(file);
        return 0;
    }
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(file) + " does not compile: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns a program the caller owns, or 0 with the reason in error; on each failure the objects
// made up to then are deleted.
GLuint link(std::string_view vertexFile, std::string_view fragmentFile, bool es,
            std::string& error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexFile, es, error);
    if (!vertex) return 0;
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentFile, es, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex); // they go with the program
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string(fragmentFile) + " does not link: " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Allocates storage only: the pixels are undefined until loadGpuFrame fills them, and that call
// relies on the size and format fixed here.
GLuint makeTexture(int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Read by texelFetch only; without mipmaps the texture is complete with these.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Makes a texture without storage; drawGpuPicture gives it a size and format when it first loads a
// table. The nearest filters are needed: integer textures are incomplete with linear ones, and the
// default minifying filter expects mipmaps.
GLuint makeStepsTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// The steps of the picture's lines into texture, kGpuStepsWide to a row: first, second and
// weight of each as three 16-bit unsigned integers.
void loadSteps(GLuint texture, const std::vector<AxisStep>& steps) {
    // The steps are uploaded as raw memory, three numbers to a texel, so padding inside AxisStep
    // would shift every value after it.
    static_assert(sizeof(AxisStep) == 3 * sizeof(uint16_t));
    const int rows =
        std::max<int>(1, (static_cast<int>(steps.size()) + kGpuStepsWide - 1) / kGpuStepsWide);
    // The upload reads whole rows, so the last one is filled up with empty steps; 1025 steps
    // become 2 rows, 2048 entries.
    std::vector<AxisStep> padded(static_cast<std::size_t>(rows) * kGpuStepsWide);
    std::copy(steps.begin(), steps.end(), padded.begin());
    glBindTexture(GL_TEXTURE_2D, texture);
    // The alignment belongs to the context, not to the texture, so it is put back to 4 after the
    // upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16UI, kGpuStepsWide, rows, 0, GL_RGB_INTEGER,
                 GL_UNSIGNED_SHORT, padded.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Puts texture on unit and points the sampler uniform at it.
void bindTextureUnit(GLint unit, GLuint texture, GLint uniform) {
    // The uniform is set in the program in use, so glUseProgram has to come first. A location of
    // -1, for a sampler the look does not have, is ignored by OpenGL.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(uniform, unit);
}

} // namespace

// A scaler that is already running is stopped first, so its objects do not leak. After a failure
// the scaler is empty and not started.
bool startGpuScaler(GpuScaler& s, bool es, std::string& error) {
    stopGpuScaler(s);
    // drawGpuPicture picks looks[0] for sharp and looks[1] for crt, so this order must not change.
    constexpr const char* kFragments[] = {"sharp.frag", "crt.frag"}; // by Look
    static_assert(std::size(kFragments) == std::size(GpuScaler{}.looks));
    for (std::size_t k = 0; k < std::size(kFragments); ++k) {
        GpuLook& look = s.looks[k];
        look.program = link("quad.vert", kFragments[k], es, error);
        if (!look.program) {
            stopGpuScaler(s);
            return false;
        }
        // A uniform the program does not use gives -1, which is no error: both looks go through
        // the same code, and setting -1 later has no effect.
        look.frameAt = glGetUniformLocation(look.program, "u_frame");
        look.pictureAt = glGetUniformLocation(look.program, "u_picture");
        look.columnsAt = glGetUniformLocation(look.program, "u_columns");
        look.rowsAt = glGetUniformLocation(look.program, "u_rows");
        look.beamAt = glGetUniformLocation(look.program, "u_beam");
        look.crtColumnsAt = glGetUniformLocation(look.program, "u_crtColumns");
        look.crtRowsAt = glGetUniformLocation(look.program, "u_crtRows");
        look.outputHeightAt = glGetUniformLocation(look.program, "u_outputHeight");
    }
    // A core profile does not draw without a vertex array bound, even when no attributes are read
    // from it.
    glGenVertexArrays(1, &s.corners);
    s.columns = makeStepsTexture();
    s.rows = makeStepsTexture();
    s.beam = makeStepsTexture();
    s.crtColumns = makeStepsTexture();
    s.crtRows = makeStepsTexture();
    s.frame = makeTexture(kScreenWidth, kScreenHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // These are set once and not per draw, so other code in the same context that turns one on has
    // to turn it off again before the next picture.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // Set last, so that a start that failed halfway never lets a draw through.
    s.started = true;
    return true;
}

void loadGpuFrame(GpuScaler& s, const uint32_t* rgba) {
    if (!s.started) return;
    glBindTexture(GL_TEXTURE_2D, s.frame);
    // Replaces the pixels in the storage made at the start; the first row of rgba, the picture's
    // top, becomes texture row 0.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kScreenWidth, kScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba);
}

void drawGpuPicture(GpuScaler& s, Look which, const PictureLayout& layout, int outputWidth,
                    int outputHeight, unsigned target) {
    if (!s.started) return;
    const GpuLook& look = s.looks[which == Look::crt ? 1 : 0];
    // The position is not compared: the steps depend on size and factors alone, so a picture that
    // only moves keeps its tables.
    if (which == Look::sharp &&
        (layout.width != s.stepsFor.width || layout.height != s.stepsFor.height ||
         layout.factorX != s.stepsFor.factorX || layout.factorY != s.stepsFor.factorY)) {
        // The processor's own steps, so that both make the same bytes.
        loadSteps(s.columns, axisSteps(kScreenWidth, layout.width, layout.factorX));
        loadSteps(s.rows, axisSteps(kScreenHeight, layout.height, layout.factorY));
        s.stepsFor = layout;
    }
    // The CRT tables depend on the picture's size alone, so a change of factors does not remake
    // them.
    if (which == Look::crt &&
        (layout.width != s.crtFor.width || layout.height != s.crtFor.height)) {
        int keys = 0;
        const std::vector<float> beam = crtBeamTable(layout.height, keys);
        glBindTexture(GL_TEXTURE_2D, s.beam);
        // One float a texel, a key to each row. ES 3.0 cannot filter 32-bit floats linearly, so
        // this works only with the nearest filters set in makeStepsTexture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 256, keys, 0, GL_RED, GL_FLOAT, beam.data());
        for (const auto& [texture, table] : {std::pair{s.crtColumns, crtColumnTable(layout.width)},
                                             std::pair{s.crtRows, crtRowTable(layout.height)}}) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            // Two numbers an entry, 2048 to a row: a picture 1920 wide has a table of 4096
            // numbers, which makes 2 rows.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16I, kCrtTableWide,
                         static_cast<GLsizei>(table.size() / (2 * kCrtTableWide)), 0, GL_RG_INTEGER,
                         GL_SHORT, table.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
        s.crtFor = layout;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // The viewport is the whole output and not just the picture, because the shader also paints
    // the black around it.
    glViewport(0, 0, outputWidth, outputHeight);
    glUseProgram(look.program);
    bindTextureUnit(0, s.frame, look.frameAt);
    // The tables of both looks are bound whatever the look; those the program does not sample may
    // still be without storage.
    bindTextureUnit(1, s.columns, look.columnsAt);
    bindTextureUnit(2, s.rows, look.rowsAt);
    bindTextureUnit(3, s.beam, look.beamAt);
    bindTextureUnit(4, s.crtColumns, look.crtColumnsAt);
    bindTextureUnit(5, s.crtRows, look.crtRowsAt);
    // Back to unit 0, so that the next bind in loadGpuFrame or loadSteps does not disturb another
    // unit.
    glActiveTexture(GL_TEXTURE0);
    glUniform4i(look.pictureAt, layout.x, layout.y, layout.width, layout.height);
    glUniform1i(look.outputHeightAt, outputHeight);
    glBindVertexArray(s.corners);
    // No vertex data is supplied; the four vertex numbers are all the vertex shader has to place
    // the corners by.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Also works on a scaler that was never started or only half made, since objects that are still 0
// are skipped.
void stopGpuScaler(GpuScaler& s) {
    if (s.frame) glDeleteTextures(1, &s.frame);
    if (s.columns) glDeleteTextures(1, &s.columns);
    if (s.rows) glDeleteTextures(1, &s.rows);
    for (GLuint* texture : {&s.beam, &s.crtColumns, &s.crtRows})
        if (*texture) glDeleteTextures(1, texture);
    if (s.corners) glDeleteVertexArrays(1, &s.corners);
    for (const GpuLook& look : s.looks)
        if (look.program) glDeleteProgram(look.program);
    // Clears the remembered layouts along with the names; otherwise a restarted scaler would take
    // its new, empty table textures for loaded ones.
    s = GpuScaler{};
}

// Copying bytes keeps their order in memory on any processor; on a little-endian one 1, 2, 3 gives
// the number 0xFF030201.
uint32_t rgbaInMemory(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {r, g, b, 255};
    uint32_t colour = 0;
    std::memcpy(&colour, bytes, sizeof colour);
    return colour;
}
