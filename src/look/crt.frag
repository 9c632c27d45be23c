// The CRT look, one output pixel at a time: the model of docs/crt.md and src/look/crt_model.h.
// crt_shader.cpp puts the version line, the precisions and the model's constants (kSourceWidth,
// kBeamDark, ...) before this text; it compiles as GLSL ES 3.00 (WebGL2, OpenGL ES) and as
// GLSL 3.30 core.

// The frame's colours, kSourceWidth x kSourceHeight, row 0 the picture's top, read by
// texelFetch (no filtering, no wrapping).
uniform sampler2D u_frame;
// The picture's rectangle in device pixels: x, y from the output's top-left corner, width,
// height.
uniform ivec4 u_picture;
// The output's height in device pixels: gl_FragCoord counts rows from the bottom.
uniform int u_outputHeight;
// The model's tables for this picture, worked out on the processor (platform/gpu/crt_tables.h):
// the beam's light (0..1) of each channel value 0..255 (across) in each kind of band row (its
// key); each of the picture's columns' first source column and the next one's weight; each
// of its rows' source row and key. The columns and rows lie 1024 to a row of their texture.
uniform highp sampler2D u_beam;
uniform highp isampler2D u_crtColumns;
uniform highp isampler2D u_crtRows;

out vec4 fragColour;

// The channel values 0..255 of source pixel (column, row); black beside the frame.
vec3 sourceAt(int column, int row) {
    if (column < 0 || column >= kSourceWidth) return vec3(0.0);
    return floor(texelFetch(u_frame, ivec2(column, row), 0).rgb * 255.0 + 0.5);
}

// The beam's light for channel values c in the kind of band row key: the model's
// (crt::beamLight).
vec3 beamLight(vec3 c, int key) {
    ivec3 v = ivec3(c);
    return vec3(texelFetch(u_beam, ivec2(v.r, key), 0).r, texelFetch(u_beam, ivec2(v.g, key), 0).r,
                texelFetch(u_beam, ivec2(v.b, key), 0).r);
}

void main() {
    int x = int(gl_FragCoord.x) - u_picture.x;
    int y = u_outputHeight - 1 - int(gl_FragCoord.y) - u_picture.y;
    int width = u_picture.z;
    int height = u_picture.w;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        fragColour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    // The column: which two source columns, and the weight of the second (in 1/256); the
    // band: the source row, and the kind of band row.
    ivec2 column = texelFetch(u_crtColumns, ivec2(x & 1023, x >> 10), 0).xy;
    ivec2 band = texelFetch(u_crtRows, ivec2(y & 1023, y >> 10), 0).xy;
    int first = column.x;
    int w = column.y;

    vec3 a = beamLight(sourceAt(first, band.x), band.y);
    vec3 b = beamLight(sourceAt(first + 1, band.x), band.y);
    vec3 light = (a * float(256 - w) + b * float(w)) / 256.0;
    if (width >= kMaskMinWidth) {
        int stripe = x - (x / 3) * 3;
        vec3 mask = vec3(stripe == 0 ? kMaskBright : kMaskDim, stripe == 1 ? kMaskBright : kMaskDim,
                         stripe == 2 ? kMaskBright : kMaskDim);
        light = light * mask / 256.0;
    }
    fragColour = vec4(sqrt(clamp(light, 0.0, 1.0)), 1.0);
}
