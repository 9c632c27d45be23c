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
// The beam's light (0..1) of each channel value 0..255 (across) in each row of a band:
// row rows (rows - 1) / 2 + row, from the model on the processor (platform/gpu/crt_beam.h).
uniform highp sampler2D u_beam;

out vec4 fragColour;

int linesFor(int pictureHeight) {
    if (pictureHeight >= kMinRowsPerLine * kScanLines) return kScanLines;
    if (pictureHeight >= kMinRowsPerLine * kSourceHeight) return kSourceHeight;
    return 0;
}

// The channel values 0..255 of source pixel (column, row); black beside the frame.
vec3 sourceAt(int column, int row) {
    if (column < 0 || column >= kSourceWidth) return vec3(0.0);
    return floor(texelFetch(u_frame, ivec2(column, row), 0).rgb * 255.0 + 0.5);
}

// The beam's light in row `row` of a band `rows` rows tall, for channel values c: the
// model's (crt::beamLight), worked out once per picture height into u_beam.
vec3 beamLight(vec3 c, int row, int rows) {
    int key = rows * (rows - 1) / 2 + row;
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

    // The column: which two source columns, and the weight of the second (in 1/256).
    int at = ((2 * x + 1) * kSourceWidth + width) * 128 / width;
    int first = at / 256 - 1;
    int f = at - (at / 256) * 256;
    int t = max(kRampMin, (256 * kSourceWidth + width - 1) / width);
    int w = clamp((256 * f + 640 * t - 32768) / t - 512, 0, 256);
    w = (w * w * (768 - 2 * w) + 32768) / 65536;

    // The band: the source row, and the row within the band.
    int lines = linesFor(height);
    int bands = lines == 0 ? kSourceHeight : lines;
    int j = (bands * (y + 1) - 1) / height;
    int top = j * height / bands;
    int next = (j + 1) * height / bands;
    int source = j * kSourceHeight / bands;
    int row = y - top;
    int rows = lines == 0 ? 1 : next - top;

    vec3 a = beamLight(sourceAt(first, source), row, rows);
    vec3 b = beamLight(sourceAt(first + 1, source), row, rows);
    vec3 light = (a * float(256 - w) + b * float(w)) / 256.0;
    if (width >= kMaskMinWidth) {
        int stripe = x - (x / 3) * 3;
        vec3 mask = vec3(stripe == 0 ? kMaskBright : kMaskDim, stripe == 1 ? kMaskBright : kMaskDim,
                         stripe == 2 ? kMaskBright : kMaskDim);
        light = light * mask / 256.0;
    }
    fragColour = vec4(sqrt(clamp(light, 0.0, 1.0)), 1.0);
}
