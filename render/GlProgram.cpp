// Shader compilation, linking and the uniform cache.
#include "render/GlProgram.h"

#include <cassert>
#include <cstring>

#include "shaders/Embedded.h"

namespace fx {

const char* const kGlslVersionLine = "#version 410 core\n";
const char* const fullscreenVertexSource = shaders::fullscreenVertex;
const char* const commonPrelude = shaders::commonPrelude;

namespace {

// Driver messages are read into a fixed buffer: enough for any useful message, bounded for a bad driver.
constexpr GLsizei kLogBytes = 4096;

enum class InfoLog { Shader, Program };

void appendInfoLog(InfoLog kind, GLuint object, const char* prefix, std::string* log) {
    if (log == nullptr) {
        return;
    }
    char text[kLogBytes] = {};
    GLsizei length = 0;
    if (kind == InfoLog::Shader) {
        glGetShaderInfoLog(object, kLogBytes, &length, text);
    } else {
        glGetProgramInfoLog(object, kLogBytes, &length, text);
    }
    text[kLogBytes - 1] = '\0';
    log->append(prefix);
    log->append(text);
}

} // namespace

GlProgram::~GlProgram() {
    assert(id_ == 0 && "GlProgram destroyed while its GL program is alive");
}

GlProgram::GlProgram(GlProgram&& other) noexcept : id_(other.id_), cache_(std::move(other.cache_)) {
    other.id_ = 0;
    other.cache_.clear();
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        assert(id_ == 0 && "GlProgram overwritten while its GL program is alive");
        id_ = other.id_;
        cache_ = std::move(other.cache_);
        other.id_ = 0;
        other.cache_.clear();
    }
    return *this;
}

GLuint compileShader(GLenum stage, const char* source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    appendInfoLog(InfoLog::Shader, shader, stage == GL_VERTEX_SHADER ? "[vs] " : "[fs] ", log);
    glDeleteShader(shader);
    return 0;
}

bool GlProgram::link(const char* vertexSource, const char* fragmentSource, std::string* log) {
    release();
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, log);
    if (vs == 0) {
        return false;
    }
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    if (program == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program keeps its shaders alive as long as it needs them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        appendInfoLog(InfoLog::Program, program, "[link] ", log);
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

GLint GlProgram::uniform(const char* name) {
    size_t length = std::strlen(name);
    for (const auto& entry : cache_) {
        if (entry.first.size() == length && std::memcmp(entry.first.data(), name, length) == 0) {
            return entry.second;
        }
    }
    GLint location = id_ != 0 ? glGetUniformLocation(id_, name) : -1;
    cache_.emplace_back(std::string(name, length), location);
    return location;
}

void GlProgram::release() {
    if (id_ != 0) {
        glDeleteProgram(id_);
        id_ = 0;
    }
    cache_.clear();
}

bool buildProgram(GlProgram& program, const char* fragmentBody, const char* vertexSource, std::string* log) {
    std::string fragment;
    fragment.reserve(std::strlen(kGlslVersionLine) + std::strlen(commonPrelude) + std::strlen(fragmentBody) +
                     1);
    fragment.append(kGlslVersionLine).append(commonPrelude);
    // The prelude may end without a newline; the body's #line directive must start its own line.
    if (!fragment.empty() && fragment.back() != '\n') {
        fragment.push_back('\n');
    }
    fragment.append(fragmentBody);
    return program.link(vertexSource != nullptr ? vertexSource : fullscreenVertexSource, fragment.c_str(),
                        log);
}

} // namespace fx
