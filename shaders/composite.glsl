// Composite body: the host's input, scaled by an opacity, over the whole viewport (source layer and
// pass-through). uMaxUV keeps the lookup inside the image part of a larger hardware texture.
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uMaxUV;
uniform float uOp;
out vec4 oCol;

void main() { oCol = texture(uTex, vUV * uMaxUV) * uOp; }
