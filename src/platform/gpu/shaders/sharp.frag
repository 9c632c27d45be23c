#version 300 es
// The sharp look: the frame's pixels as they are, scaled to the picture's rectangle in whole
// numbers only, so that every graphics processor and browser makes the bytes the processor's
// scaler makes (platform/cpu_scaler.cpp, whose axisSteps and blendColour this follows).
//
// With factors of 1 or more (the sharp and integer scalers) the frame is, in effect, scaled up
// nearest-neighbour by those whole factors and sampled linearly at the centres of the output
// pixels, to 1 / 256 of a pixel, across and then down, each blend rounded to the nearest. With
// factors of 0 (nearest) each output pixel shows the frame pixel under its centre.
precision highp float;
precision highp int;

uniform highp sampler2D u_frame; // 320 x 200, the frame in its colours, row 0 on top
uniform ivec4 u_picture; // the picture in the output: left, top (from the top), width, height
uniform ivec2 u_factor;  // the whole factors up across and down; 0: nearest-neighbour
uniform int u_outputHeight; // gl_FragCoord counts rows from the bottom
out vec4 fragColour;

const int kWidth = 320;
const int kHeight = 200;

// floor(n / d) for d > 0.
int floorDiv(int n, int d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Where output line i of target lines takes its colour from: source line x blended with line
// y by z / 256.
ivec3 axisStep(int i, int source, int target, int up) {
    if (up <= 0) {
        // The source line under the line's centre; a centre right on an edge takes the first.
        int line = min(((2 * i + 1) * source - 1) / (2 * target), source - 1);
        return ivec3(line, line, 0);
    }
    // The centre of output line i in the scaled-up source, from the first line's centre, in
    // 1 / 256 of a line: (((2i + 1) scaled - target) 256 + target) / (2 target), rounded down,
    // in two steps that stay within 32 bits.
    int scaled = source * up;
    int n = (2 * i + 1) * scaled - target;
    int whole = floorDiv(n, 2 * target);
    int at = whole * 256 + ((n - whole * 2 * target) * 256 + target) / (2 * target);
    int line = floorDiv(at, 256);
    int weight = at - line * 256;
    int next = line + 1;
    if (line < 0) line = next = 0; // before the first line's centre: that line alone
    next = min(next, scaled - 1);
    int first = line / up, second = next / up;
    if (first == second || weight == 0) return ivec3(first, first, 0);
    return ivec3(first, second, weight);
}

ivec3 texel(int x, int y) {
    return ivec3(round(texelFetch(u_frame, ivec2(x, y), 0).rgb * 255.0));
}

// a blended with b by weight / 256, rounded to the nearest (halves up).
ivec3 blend(ivec3 a, ivec3 b, int weight) {
    return (a * (256 - weight) + b * weight + 128) / 256;
}

void main() {
    ivec2 at = ivec2(int(gl_FragCoord.x), u_outputHeight - 1 - int(gl_FragCoord.y)) - u_picture.xy;
    if (at.x < 0 || at.y < 0 || at.x >= u_picture.z || at.y >= u_picture.w) {
        fragColour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    ivec3 across = axisStep(at.x, kWidth, u_picture.z, u_factor.x);
    ivec3 down = axisStep(at.y, kHeight, u_picture.w, u_factor.y);
    ivec3 top = blend(texel(across.x, down.x), texel(across.y, down.x), across.z);
    ivec3 bottom = blend(texel(across.x, down.y), texel(across.y, down.y), across.z);
    fragColour = vec4(vec3(blend(top, bottom, down.z)) / 255.0, 1.0);
}
