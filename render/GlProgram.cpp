// Shader compilation, linking and the uniform cache.
#include "render/GlProgram.h"

#include <cassert>
#include <cstring>

#include "shaders/Embedded.h"

namespace fx {

// Turns shader text into linked GL programs and remembers their uniform locations. A program is
// built either in one blocking call, link, or in two steps, beginLink and then linkFinished until
// it returns true, which lets the driver work between frames. Both routes start by releasing what
// the object held, so a failed build leaves it empty. Fragment text is assembled by fragmentSource
// from the version line, defines, prelude and body.
const char* const kGlslVersionLine = "#version 410 core\n";
const char* const fullscreenVertexSource = shaders::fullscreenVertex;
const char* const commonPrelude = shaders::commonPrelude;

namespace {

// Driver messages are read into a fixed buffer: enough for any useful message, bounded for a bad driver.
constexpr GLsizei kLogBytes = 4096;
// GL_COMPLETION_STATUS of the parallel compile extensions (KHR and ARB share the value); the GL 4.1 loader
// does not name it.
constexpr GLenum kCompletionStatus = 0x91B1;

enum class InfoLog { Shader, Program };

// Appends to the log rather than replacing it, so messages of several builds can gather in one
// string; a null log skips the query.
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
    // Keeps the text terminated whatever the driver wrote.
    text[kLogBytes - 1] = '\0';
    log->append(prefix);
    log->append(text);
}

} // namespace

GlProgram::~GlProgram() {
    assert(id_ == 0 && "GlProgram destroyed while its GL program is alive");
}

// Ownership of the GL name moves with the object: the source is left with 0, so its destructor's
// assert holds and the program has one owner.
GlProgram::GlProgram(GlProgram&& other) noexcept
    : id_(other.id_), pending_(other.pending_), cache_(std::move(other.cache_)) {
    other.id_ = 0;
    other.pending_ = false;
    other.cache_.clear();
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        // The target must be empty, since taking the other's name would leak the one held here.
        assert(id_ == 0 && "GlProgram overwritten while its GL program is alive");
        id_ = other.id_;
        pending_ = other.pending_;
        cache_ = std::move(other.cache_);
        other.id_ = 0;
        other.pending_ = false;
        other.cache_.clear();
    }
    return *this;
}

// Reads the compile status straight away, which makes the driver finish compiling. Returns 0 on
// failure with the shader already deleted, so the caller cleans up only shaders it received.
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

// Blocks until the result is known. The object takes the program's name only after a successful
// link; each earlier exit deletes what was created up to there.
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

// Queues compiling and linking without asking for any status, because such a query would wait for
// the driver. True therefore means only that the work was started; a compile error shows up later
// as a failed link.
bool GlProgram::beginLink(const char* vertexSource, const char* fragmentSource) {
    release();
    GLuint program = glCreateProgram();
    if (program == 0) {
        return false;
    }
    const char* sources[2] = {vertexSource, fragmentSource};
    const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        GLuint shader = glCreateShader(stages[i]);
        if (shader == 0) {
            glDeleteProgram(program);
            return false;
        }
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader); // kept alive by the program while it needs it
    }
    glLinkProgram(program);
    // The name is stored before the result is known, so release can delete a program that is still
    // linking.
    id_ = program;
    pending_ = true;
    return true;
}

// True means that nothing is pending any more, not that the link succeeded: after a failure the
// object is released, and callers tell the two apart with built().
bool GlProgram::linkFinished(bool background, std::string* log) {
    if (!pending_) {
        return true;
    }
    if (background) {
        GLint done = GL_FALSE;
        // The completion query answers without waiting, whereas the link status below blocks until
        // the link is done.
        glGetProgramiv(id_, kCompletionStatus, &done);
        if (done != GL_TRUE) {
            return false;
        }
    }
    pending_ = false;
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is read before release deletes the program.
        appendInfoLog(InfoLog::Program, id_, "[link] ", log);
        release();
    }
    return true;
}

GLint GlProgram::uniform(const char* name) {
    size_t length = std::strlen(name);
    // A linear search that compares length first and builds no string on a hit. Locations belong
    // to one linked program, which is why release empties the cache.
    for (const auto& entry : cache_) {
        if (entry.first.size() == length && std::memcmp(entry.first.data(), name, length) == 0) {
            return entry.second;
        }
    }
    GLint location = built() ? glGetUniformLocation(id_, name) : -1;
    // A location of -1 is stored too, so a uniform the compiler removed is looked up once; GL
    // ignores values set to -1.
    cache_.emplace_back(std::string(name, length), location);
    return location;
}

void GlProgram::release() {
    if (id_ != 0) {
        glDeleteProgram(id_);
        id_ = 0;
    }
    pending_ = false;
    cache_.clear();
}

std::string fragmentSource(const char* fragmentBody, const std::string& defines) {
    std::string fragment;
    fragment.reserve(std::strlen(kGlslVersionLine) + defines.size() + std::strlen(commonPrelude) +
                     std::strlen(fragmentBody) + 1);
    // GLSL wants #version before any other statement, and the defines precede the prelude so that
    // both it and the body can test them.
    fragment.append(kGlslVersionLine).append(defines).append(commonPrelude);
    // The prelude may end without a newline; the body's #line directive must start its own line.
    if (!fragment.empty() && fragment.back() != '\n') {
        fragment.push_back('\n');
    }
    fragment.append(fragmentBody);
    return fragment;
}

bool buildProgram(GlProgram& program, const char* fragmentBody, const char* vertexSource, std::string* log) {
    // The temporary string lives until link returns, so the pointer stays valid throughout the
    // call.
    return program.link(vertexSource != nullptr ? vertexSource : fullscreenVertexSource,
                        fragmentSource(fragmentBody, std::string()).c_str(), log);
}

bool parallelShaderCompile() {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        // The core profile lists extensions one by one by index, not as a single string.
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name != nullptr && (std::strcmp(name, "GL_KHR_parallel_shader_compile") == 0 ||
                                std::strcmp(name, "GL_ARB_parallel_shader_compile") == 0)) {
            return true;
        }
    }
    return false;
}

} // namespace fx
