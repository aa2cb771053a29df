#version 410 core
// Box vertex shader: one instanced quad per outline box (the centre marks), grown by uGrow px on every side
// so that a mark's glow has room. vQ is the position in the box's own frame, px from its centre.
layout(location = 0) in vec4 iCA; // centre x, centre y, x axis x, x axis y
layout(location = 1) in vec4 iHI; // half width, half height, box index, unit index

uniform vec2 uView;  // view size, px
uniform float uGrow; // px added to both half sizes

out vec2 vP;
out vec2 vQ;
flat out vec2 vHalf;
flat out vec2 vIdx;
flat out vec4 vFrame;

void main() {
    vec2 ax = iCA.zw;
    vec2 ay = vec2(-ax.y, ax.x);
    vec2 h = iHI.xy + vec2(uGrow);
    vec2 q = vec2((gl_VertexID & 1) == 0 ? -h.x : h.x, (gl_VertexID & 2) == 0 ? -h.y : h.y);
    vec2 p = iCA.xy + ax * q.x + ay * q.y;
    vP = p;
    vQ = q;
    vHalf = iHI.xy;
    vIdx = iHI.zw;
    vFrame = iCA;
    gl_Position = vec4(p / uView * 2.0 - 1.0, 0.0, 1.0);
}
