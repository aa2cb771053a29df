#version 410 core
// The default vertex shader: one triangle that covers the whole viewport, without vertex attributes.
// Vertices 0, 1, 2 sit at (0,0), (2,0), (0,2) in UV units; vUV runs 0..1 across the viewport.
out vec2 vUV;

void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
