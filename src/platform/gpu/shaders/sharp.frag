#version 300 es
// The sharp look: the frame's pixels as they are, scaled to the picture's rectangle in whole
// numbers only, so that every graphics processor and browser makes the bytes the processor's
// scaler makes (platform/cpu_scaler.cpp, whose blendColour this follows, and whose axisSteps
// make the steps this is given).
//
// Each output column of the picture takes its colour from two source columns, the second by
// weight / 256 (0: the first alone), and each output row from two source rows likewise:
// across first, then down, each blend rounded to the nearest. Sharp and integer scale up by
// whole factors and sample linearly down to the exact size; nearest has no blends.
precision highp float;
precision highp int;

uniform highp sampler2D u_frame;    // 320 x 200, the frame in its colours, row 0 on top
uniform highp usampler2D u_columns; // the picture's columns' steps: first, second, weight
uniform highp usampler2D u_rows;    // the picture's rows' steps, the same
uniform ivec4 u_picture; // the picture in the output: left, top (from the top), width, height
uniform int u_outputHeight; // gl_FragCoord counts rows from the bottom
out vec4 fragColour;

// The step of line i (0 or more): the steps lie kStepsWide (1 << 10) to a row of their texture.
const int kStepsWide = 1024;
ivec3 stepOf(highp usampler2D steps, int i) {
    return ivec3(texelFetch(steps, ivec2(i & (kStepsWide - 1), i >> 10), 0).xyz);
}

ivec3 texel(int x, int y) {
    return ivec3(round(texelFetch(u_frame, ivec2(x, y), 0).rgb * 255.0));
}

// a blended with b by weight / 256, rounded to the nearest (halves up).
ivec3 blend(ivec3 a, ivec3 b, int weight) {
    return (a * (256 - weight) + b * weight + 128) >> 8;
}

void main() {
    ivec2 at = ivec2(int(gl_FragCoord.x), u_outputHeight - 1 - int(gl_FragCoord.y)) - u_picture.xy;
    if (at.x < 0 || at.y < 0 || at.x >= u_picture.z || at.y >= u_picture.w) {
        fragColour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    ivec3 across = stepOf(u_columns, at.x);
    ivec3 down = stepOf(u_rows, at.y);
    ivec3 top = blend(texel(across.x, down.x), texel(across.y, down.x), across.z);
    ivec3 bottom = blend(texel(across.x, down.y), texel(across.y, down.y), across.z);
    fragColour = vec4(vec3(blend(top, bottom, down.z)) / 255.0, 1.0);
}
