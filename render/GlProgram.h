// Shader programs built from the shared prelude, with their uniform locations cached by name.
#pragma once

#include <glad/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace fx {

// The version line every shader of the plugin starts with.
extern const char* const kGlslVersionLine;

// The default vertex shader: one attribute-less triangle over the viewport, vUV 0..1 across it.
extern const char* const fullscreenVertexSource;

// The text put before every fragment body, after the version line.
extern const char* const commonPrelude;

// One linked program. GL names live from link to release; the destructor never calls GL.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;

    // Compiles both stages and links them, releasing whatever the object held first. On failure the
    // driver's messages are appended to `log` when given, prefixed "[vs] ", "[fs] " or "[link] ".
    bool link(const char* vertexSource, const char* fragmentSource, std::string* log);

    // Starts compiling and linking both stages and returns without asking for the outcome, so that a driver
    // that compiles in the background (KHR/ARB_parallel_shader_compile) keeps the caller waiting for
    // nothing; linkFinished then says when it is done. Releases whatever the object held first. False when
    // GL could not make the objects.
    bool beginLink(const char* vertexSource, const char* fragmentSource);

    // After beginLink: false while the driver is still at work (asked without waiting when `background`,
    // the driver's parallel compile, is true; otherwise the question waits for the outcome). Once done, the
    // program is built when it linked, or released with the driver's messages in `log` when it did not.
    bool linkFinished(bool background, std::string* log);
    bool linkPending() const { return pending_; }

    // Location of a uniform, -1 when it is not active. GL is asked once per name and program.
    GLint uniform(const char* name);

    // Deletes the program and forgets its uniforms.
    void release();

    GLuint id() const { return pending_ ? 0 : id_; }
    bool built() const { return id_ != 0 && !pending_; }
    size_t cachedUniforms() const { return cache_.size(); }

private:
    GLuint id_ = 0;
    bool pending_ = false; // beginLink ran, linkFinished has not yet seen the outcome
    std::vector<std::pair<std::string, GLint>> cache_;
};

// Compiles one stage; the shader name, or 0 with the driver's message appended to `log` when given.
GLuint compileShader(GLenum stage, const char* source, std::string* log);

// Builds a program from a fragment body: the version line, the common prelude and the body. No vertex
// source means the default full-screen vertex shader.
bool buildProgram(GlProgram& program, const char* fragmentBody, const char* vertexSource, std::string* log);

// The fragment shader text buildProgram compiles, with `defines` (whole "#define" lines, may be empty) right
// after the version line.
std::string fragmentSource(const char* fragmentBody, const std::string& defines);

// True when the current context's driver compiles and links in the background.
bool parallelShaderCompile();

} // namespace fx
