#version 410 core
// The outline vertex shader's first lines: its version; the edge texture layout follows, then the shader.
