#version 410 core
// Outline vertex shader: one instanced quad per outline primitive, placed from the primitive's chord and
// the reaches of its local box (gl_VertexID 0..3 of a triangle strip). Positions are view px.
layout(location = 0) in vec4 iAB;  // chord start a, chord end b
layout(location = 1) in vec4 iIdx; // primitive index, unit index, bulge, reach on the inside
layout(location = 2) in vec4 iExt; // reach beyond the start, beyond the end, on the outside

uniform vec2 uView; // view size, px

out vec2 vP;
flat out vec2 vIdx;

void main() {
    vec2 a = iAB.xy;
    vec2 b = iAB.zw;
    float l = max(length(b - a), 1e-4);
    vec2 d = (b - a) / l;
    vec2 n = vec2(-d.y, d.x); // left of the chord is the solid side
    float sx = (gl_VertexID & 1) == 0 ? -iExt.x : l + iExt.y;
    float sy = (gl_VertexID & 2) == 0 ? -(iExt.z + iIdx.z) : iIdx.w + iIdx.z;
    vec2 p = a + d * sx + n * sy;
    vP = p;
    vIdx = iIdx.xy;
    gl_Position = vec4(p / uView * 2.0 - 1.0, 0.0, 1.0);
}
