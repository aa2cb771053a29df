// Box fragment head: what a fragment of an outline box knows, placed before the mark body.
uniform sampler2D uUnitTex;

in vec2 vP;         // view px
in vec2 vQ;         // px from the box centre, in the box's frame
flat in vec2 vHalf; // half size of the box (not grown)
flat in vec2 vIdx;  // box index, unit index
flat in vec4 vFrame; // centre, x axis

// Per-unit values of unit u (x = level).
vec4 fxUnit(float u) {
    int i = int(u + 0.5);
    return texelFetch(uUnitTex, ivec2(i & 255, i >> 8), 0);
}
