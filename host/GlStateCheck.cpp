// Capture and comparison of the host-visible GL state.
#include "host/GlStateCheck.h"

#include <sstream>

namespace host {

// Describes the GL state a host hands to a plugin and finds out what came back changed.
// hostDefaultState builds the expected snapshot, applyState puts the context into it, captureState
// reads the context after the plugin has run, and stateDifferences turns two snapshots into
// readable lines. GlStateSnapshot is the only thing passed between them, so a newly checked item
// has to be added to the apply, capture and compare steps alike. Applying and capturing need a
// current context with loaded entry points.
GlStateSnapshot hostDefaultState(GLuint framebuffer, const int32_t viewport[4]) {
    GlStateSnapshot s;
    s.drawFramebuffer = static_cast<GLint>(framebuffer);
    s.readFramebuffer = static_cast<GLint>(framebuffer);
    for (int i = 0; i < 4; ++i) {
        s.viewport[i] = viewport[i];
    }
    return s;
}

void applyState(const GlStateSnapshot& s) {
    glUseProgram(static_cast<GLuint>(s.program));
    glBindVertexArray(static_cast<GLuint>(s.vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    // glBindTexture acts on the active unit, so each unit is selected in turn. The wanted active
    // unit can only be set after this loop, which leaves the last one selected.
    for (int unit = 0; unit < kCheckedTextureUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture2d[unit]));
    }
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    // Draw and read bindings are set separately because a snapshot may hold different ones;
    // binding GL_FRAMEBUFFER would set both to the same object.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(s.drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s.readFramebuffer));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    (s.blend ? glEnable : glDisable)(GL_BLEND);
    glBlendEquationSeparate(static_cast<GLenum>(s.blendEquationRgb),
                            static_cast<GLenum>(s.blendEquationAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(s.blendSrcRgb), static_cast<GLenum>(s.blendDstRgb),
                        static_cast<GLenum>(s.blendSrcAlpha), static_cast<GLenum>(s.blendDstAlpha));
    (s.scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
    (s.depth ? glEnable : glDisable)(GL_DEPTH_TEST);
    (s.cull ? glEnable : glDisable)(GL_CULL_FACE);
    glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
}

// Reads everything through queries and leaves the bindings as found, so it can be called without
// disturbing what it measures. It does consume one pending GL error.
GlStateSnapshot captureState() {
    GlStateSnapshot s;
    // The first pending error is read before any query of ours could add one.
    s.error = glGetError();
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    // Must be read before the loop below, which switches units to query their textures. The saved
    // value is then used to switch back.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    for (int unit = 0; unit < kCheckedTextureUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture2d[unit]);
    }
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    s.cull = glIsEnabled(GL_CULL_FACE);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
    return s;
}

namespace {

// Collects one line of text for each mismatch, in the order of the checks.
class Differences {
public:
    // Both values share one type T, so a call whose expected and found values differ in type does
    // not compile.
    template <typename T> void check(const std::string& name, T expected, T found) {
        if (expected == found) {
            return;
        }
        std::ostringstream line;
        // The unary plus promotes GLboolean, an unsigned char, to int. A blend flag then prints as
        // "expected 0, found 1" rather than as raw characters.
        line << name << ": expected " << +expected << ", found " << +found;
        lines_.push_back(line.str());
    }
    // Moves the lines out, so it is meant as the last call on the object.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

} // namespace

std::vector<std::string> stateDifferences(const GlStateSnapshot& e, const GlStateSnapshot& f) {
    Differences d;
    d.check("program", e.program, f.program);
    d.check("vertex array", e.vertexArray, f.vertexArray);
    d.check("array buffer", e.arrayBuffer, f.arrayBuffer);
    for (int unit = 0; unit < kCheckedTextureUnits; ++unit) {
        d.check("2D texture on unit " + std::to_string(unit), e.texture2d[unit], f.texture2d[unit]);
    }
    // Subtracting GL_TEXTURE0 reports the unit's index: GL_TEXTURE2 shows up as 2.
    d.check("active texture unit", e.activeTexture - GL_TEXTURE0, f.activeTexture - GL_TEXTURE0);
    d.check("draw framebuffer", e.drawFramebuffer, f.drawFramebuffer);
    d.check("read framebuffer", e.readFramebuffer, f.readFramebuffer);
    const char* viewportNames[4] = {"viewport x", "viewport y", "viewport width", "viewport height"};
    for (int i = 0; i < 4; ++i) {
        d.check(viewportNames[i], e.viewport[i], f.viewport[i]);
    }
    d.check("blend enabled", e.blend, f.blend);
    // Equations and factors are compared even while blending is off, so a leftover setting is
    // still reported. Enums print in decimal: GL_FUNC_ADD, 0x8006, appears as 32774.
    d.check("blend equation rgb", e.blendEquationRgb, f.blendEquationRgb);
    d.check("blend equation alpha", e.blendEquationAlpha, f.blendEquationAlpha);
    d.check("blend source rgb", e.blendSrcRgb, f.blendSrcRgb);
    d.check("blend destination rgb", e.blendDstRgb, f.blendDstRgb);
    d.check("blend source alpha", e.blendSrcAlpha, f.blendSrcAlpha);
    d.check("blend destination alpha", e.blendDstAlpha, f.blendDstAlpha);
    d.check("scissor test", e.scissor, f.scissor);
    d.check("depth test", e.depth, f.depth);
    d.check("face culling", e.cull, f.cull);
    const char* maskNames[4] = {"colour mask red", "colour mask green", "colour mask blue",
                                "colour mask alpha"};
    for (int i = 0; i < 4; ++i) {
        d.check(maskNames[i], e.colorMask[i], f.colorMask[i]);
    }
    d.check("unpack alignment", e.unpackAlignment, f.unpackAlignment);
    // The expected side is GL_NO_ERROR when it comes from hostDefaultState. A
    // GL_INVALID_OPERATION, 0x0502, reads "expected 0, found 1282".
    d.check("pending GL error", e.error, f.error);
    return d.take();
}

} // namespace host
