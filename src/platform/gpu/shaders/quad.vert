#version 300 es
// A rectangle over the whole viewport, drawn as a strip of four corners with no vertex data:
// the fragment shaders place everything by gl_FragCoord.
void main() {
    gl_Position = vec4(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0,
                       0.0, 1.0);
}
