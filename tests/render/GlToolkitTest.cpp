// The GL toolkit against a real context: program builds and their logs, the uniform cache, textures,
// the render target, instance buffers, the full-screen triangle and the host state guard.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/GlStateCheck.h"
#include "platform/GlLookup.h"
#include "render/GlDraw.h"
#include "render/GlInstanceBuffer.h"
#include "render/GlProgram.h"
#include "render/GlStateGuard.h"
#include "render/GlTexture.h"
#include "shaders/Embedded.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

// ---- counting wrappers around glad's entry points: how often GL was really asked ----------------------

int gUniformLookups = 0;
// Null until an EntrySwap fills it with glad's own pointer. The wrapper below calls through it
// without a check, so the wrapper may only run after a swap has been set up.
PFNGLGETUNIFORMLOCATIONPROC gRealGetUniformLocation = nullptr;
GLint GLAD_API_PTR countingGetUniformLocation(GLuint program, const GLchar* name) {
    ++gUniformLookups;
    return gRealGetUniformLocation(program, name);
}

// Shader names in the order GL handed them out. The list outlives a single test, so each test that
// counts or checks names clears it before swapping in the recorder.
std::vector<GLuint> gCreatedShaders;
PFNGLCREATESHADERPROC gRealCreateShader = nullptr;
GLuint GLAD_API_PTR recordingCreateShader(GLenum stage) {
    GLuint shader = gRealCreateShader(stage);
    gCreatedShaders.push_back(shader);
    return shader;
}

// Swaps one glad entry point for a wrapper for the lifetime of the object.
template <typename Fn> class EntrySwap {
public:
    // glad's entry points are plain function pointer variables, so overwriting one redirects the
    // calls made through it in this process, including those inside the toolkit. The old pointer
    // is stored in `real` first, because the wrapper needs it from its first call. Do not nest two
    // swaps with the same wrapper and `real`: the second would store the wrapper as the real
    // function, and it would call itself forever.
    EntrySwap(Fn& entry, Fn& real, Fn wrapper) : entry_(entry), saved_(entry) {
        real = entry;
        entry = wrapper;
    }
    ~EntrySwap() { entry_ = saved_; }

private:
    // A reference to glad's variable itself, not a copy of the pointer, so that the destructor can
    // write the saved value back where GL calls look it up.
    Fn& entry_;
    Fn saved_;
};

// The body has no #version line, so it relies on buildProgram to supply one. Both uniforms feed
// the output: a linker may drop an unused uniform, and its location would then be -1, which the
// cache tests read as absent.
const char* const kColorBody = "out vec4 oCol;\nuniform vec4 uColor;\nuniform float uGain;\n"
                               "void main() { oCol = uColor * uGain; }\n";

// ---- program builds ----------------------------------------------------------------------------------

struct BuildCase {
    const char* name;
    const char* vertex; // null: the default full-screen vertex shader
    const char* body;
    bool built;
    const char* logStart; // what the log must begin with ("" for an empty log)
    const char* logNever; // a text the log must not hold, or null
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BuildCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kBrokenVertex = "#version 410 core\nvoid main() { gl_Position = undefinedThing; }\n";

// The cases stop at different stages: vertex compile, fragment compile and link. The tag at the
// start of the log tells which one failed. In the case with both stages broken, only the vertex
// tag may appear, which shows that the build ends at the first failing stage.
const BuildCase kBuildCases[] = {
    {"DefaultVertexAndPlainBody", nullptr, kColorBody, true, "", nullptr},
    {"BodyUsingThePrelude", nullptr,
     "out vec4 oCol;\nvoid main() { oCol = vec4(hsv2rgb(vec3(h11(1.0), 1, 1)), 1); }\n", true, "", nullptr},
    {"BrokenVertexStopsBeforeTheFragment", kBrokenVertex, "this is not GLSL", false, "[vs] ", "[fs] "},
    {"BrokenFragment", nullptr, "out vec4 oCol;\nvoid main() { oCol = missingValue; }\n", false, "[fs] ",
     "[vs] "},
    {"FragmentWithoutMainDoesNotLink", nullptr, "out vec4 oCol;\nvoid notMain() { oCol = vec4(1); }\n", false,
     "[link] ", nullptr},
};

class ProgramBuild : public GlTest, public testing::WithParamInterface<BuildCase> {};

TEST_P(ProgramBuild, ResultLogAndNoShaderLeftAlive) {
    const BuildCase& c = GetParam();
    gCreatedShaders.clear();
    // Installed before the build so that the shader objects it creates are recorded, and kept
    // until the end of the test, when the destructor gives glad its pointer back.
    EntrySwap<PFNGLCREATESHADERPROC> swap(glad_glCreateShader, gRealCreateShader, recordingCreateShader);
    GlProgram program;
    std::string log;
    EXPECT_EQ(buildProgram(program, c.body, c.vertex, &log), c.built) << log;
    EXPECT_EQ(program.built(), c.built);
    // rfind with position 0 can only match at the very start, so this is a "begins with" test and
    // does not search the rest of the log.
    EXPECT_EQ(log.rfind(c.logStart, 0), 0u) << log;
    // An empty prefix matches whatever the log holds, so the cases that expect silence need this
    // separate check.
    if (std::strlen(c.logStart) == 0) {
        EXPECT_TRUE(log.empty()) << log;
    }
    if (c.logNever != nullptr) {
        EXPECT_EQ(log.find(c.logNever), std::string::npos) << log;
    }
    if (!c.built) {
        EXPECT_EQ(program.id(), 0u);
    }
    // The release has to come before the loop below. GL only marks an attached shader for deletion
    // and keeps it alive until its program lets go, so glIsShader could still answer true while
    // the program exists. For failed builds this also releases a program that holds nothing.
    program.release();
    // Shader objects never outlive the build: the program alone kept them, and it is gone.
    for (GLuint shader : gCreatedShaders) {
        EXPECT_FALSE(glIsShader(shader)) << "shader " << shader;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The case name becomes part of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gl, ProgramBuild, testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlTest, BrokenVertexStageCompilesNoFragmentStage) {
    gCreatedShaders.clear();
    EntrySwap<PFNGLCREATESHADERPROC> swap(glad_glCreateShader, gRealCreateShader, recordingCreateShader);
    GlProgram program;
    EXPECT_FALSE(buildProgram(program, kColorBody, kBrokenVertex, nullptr));
    // The fragment body is valid here, so a log could not show whether it was compiled for
    // nothing. The count does: one created shader is the vertex stage alone.
    EXPECT_EQ(gCreatedShaders.size(), 1u);
}

TEST_F(GlTest, LineDirectiveNamesTheFileAndLineOfAnError) {
    GlProgram program;
    std::string log;
    // A syntax error: drivers name the source string for those (Mesa leaves it 0 for semantic errors).
    const char* body = "#line 1 42\nout vec4 oCol;\nvoid main() {\n    oCol = vec4(1) vec4(2);\n}\n";
    ASSERT_FALSE(buildProgram(program, body, nullptr, &log));
    EXPECT_NE(log.find("42:3"), std::string::npos) << log;
}

TEST(EmbeddedShaders, EveryFileCarriesItsLineDirective) {
    // With an empty table the loop would check nothing and still pass, so that counts as a
    // failure. The test only reads strings and needs no GL context.
    ASSERT_GT(shaders::fileCount, 0);
    for (int i = 0; i < shaders::fileCount; ++i) {
        const shaders::EmbeddedFile& f = shaders::files[i];
        // Source numbers start at 1, so a number n in a compiler log leads back to files[n - 1].
        EXPECT_EQ(f.sourceNumber, i + 1) << f.fileName;
        std::string text = f.text;
        std::string directive = "#line ";
        // GLSL lets nothing but comments and white space come before #version, so in such a file
        // the directive has to sit on the second line. It then says 2, because the text that
        // follows it is the file's own second line.
        if (text.rfind("#version", 0) == 0) {
            directive += "2 " + std::to_string(f.sourceNumber) + "\n";
            // The position just past the first line break is the start of the second line.
            // Comparing it with the first match also rejects a directive that comes later in the
            // file.
            EXPECT_EQ(text.find(directive), text.find('\n') + 1) << f.fileName;
        } else {
            directive += "1 " + std::to_string(f.sourceNumber) + "\n";
            EXPECT_EQ(text.rfind(directive, 0), 0u) << f.fileName;
        }
    }
}

TEST_F(GlTest, EmbeddedBodiesBuild) {
    GlProgram composite;
    std::string log;
    EXPECT_TRUE(buildProgram(composite, shaders::composite, nullptr, &log)) << log;
    composite.release();
}

// ---- uniform cache -----------------------------------------------------------------------------------

TEST_F(GlTest, UniformCacheAsksGlOncePerName) {
    GlProgram program;
    ASSERT_TRUE(buildProgram(program, kColorBody, nullptr, nullptr));
    gUniformLookups = 0;
    // Swapped in after the build, so any lookups the build makes itself are not counted.
    EntrySwap<PFNGLGETUNIFORMLOCATIONPROC> swap(glad_glGetUniformLocation, gRealGetUniformLocation,
                                                countingGetUniformLocation);
    EXPECT_EQ(program.uniform("uNotThere"), -1);
    // A missing name has to be remembered as well. If only valid locations were cached, this
    // second call would ask GL again and the total below would be 4.
    EXPECT_EQ(program.uniform("uNotThere"), -1);
    GLint color = program.uniform("uColor");
    EXPECT_GE(color, 0);
    EXPECT_EQ(program.uniform("uColor"), color);
    // A name that shares a prefix with a cached one is a different name.
    EXPECT_EQ(program.uniform("uColo"), -1);
    // Five calls but three different names: uNotThere, uColor and uColo. The two repeated calls
    // are answered from the cache.
    EXPECT_EQ(gUniformLookups, 3);
    program.release();
}

TEST_F(GlTest, RebuildingForgetsTheOldLocations) {
    GlProgram program;
    ASSERT_TRUE(buildProgram(program, kColorBody, nullptr, nullptr));
    GLint gainBefore = program.uniform("uGain");
    ASSERT_GE(gainBefore, 0);
    // The same names in another program; uGain is gone from the new one.
    ASSERT_TRUE(buildProgram(
        program, "out vec4 oCol;\nuniform vec4 uColor;\nvoid main() { oCol = uColor; }\n", nullptr, nullptr));
    // Checked before any new lookup, since the first call to uniform() would add an entry again.
    EXPECT_EQ(program.cachedUniforms(), 0u);
    gUniformLookups = 0;
    EntrySwap<PFNGLGETUNIFORMLOCATIONPROC> swap(glad_glGetUniformLocation, gRealGetUniformLocation,
                                                countingGetUniformLocation);
    EXPECT_EQ(program.uniform("uGain"), -1);
    // The -1 above must be a fresh answer from GL. A location kept from the first program would
    // have returned gainBefore with no lookup at all.
    EXPECT_EQ(gUniformLookups, 1);
    program.release();
    EXPECT_EQ(program.cachedUniforms(), 0u);
}

// ---- textures ----------------------------------------------------------------------------------------

struct TextureCase {
    const char* name;
    int32_t width, height;
    GLenum internalFormat;
    bool withPixels;
    GLenum pixelFormat, pixelType;
    bool created;
};

void PrintTo(const TextureCase& c, std::ostream* os) {
    *os << c.name;
}

// The failing cases cover two kinds of refusal: a size that is zero or negative, and an upload GL
// itself rejects, because an integer pixel format cannot fill a normalised texture such as
// GL_RGBA8.
const TextureCase kTextureCases[] = {
    {"Rgba8WithPixels", 3, 2, GL_RGBA8, true, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"Rgba8Empty", 5, 7, GL_RGBA8, false, GL_RGBA, GL_UNSIGNED_BYTE, true},
    // Without pixels the format and type follow the internal format, whatever the caller passed.
    {"R32FEmptyWithWrongLayout", 4, 4, GL_R32F, false, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"RG16FEmptyWithWrongLayout", 4, 4, GL_RG16F, false, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"R8EmptyWithWrongFormat", 4, 4, GL_R8, false, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"Rgba32FEmptyWithWrongType", 4, 4, GL_RGBA32F, false, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"ZeroWidth", 0, 4, GL_RGBA8, false, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {"NegativeHeight", 4, -1, GL_RGBA8, false, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {"PixelsOfTheWrongKind", 2, 2, GL_RGBA8, true, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, false},
};

class TextureCreate : public GlTest, public testing::WithParamInterface<TextureCase> {};

TEST_P(TextureCreate, CreatesOrLeavesAnEmptyObject) {
    const TextureCase& c = GetParam();
    GlTexture texture;
    // The object starts out holding a valid texture, so each case also shows what create does with
    // the old one, whether or not the new one succeeds.
    ASSERT_TRUE(
        texture.create(2, 2, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE));
    GLuint old = texture.id();
    glEnable(0xFFFF); // an error pending from earlier work must not count against the new texture
    // Room for 64 RGBA texels of one byte per channel. The largest case that passes pixels is 3 by
    // 2, which reads 24 of these 256 bytes. A bigger case with pixels must still fit.
    std::vector<uint8_t> pixels(64 * 4, 7);
    bool created = texture.create(c.width, c.height, c.internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE,
                                  c.withPixels ? pixels.data() : nullptr, c.pixelFormat, c.pixelType);
    EXPECT_EQ(created, c.created);
    // This holds for the failing cases too: a refused create does not keep the previous texture.
    // Together with the next check it also means that a created texture has a different name from
    // the old one.
    EXPECT_FALSE(glIsTexture(old)) << "the texture held before must be gone";
    if (created) {
        EXPECT_TRUE(glIsTexture(texture.id()));
        EXPECT_EQ(texture.width(), c.width);
        EXPECT_EQ(texture.height(), c.height);
        EXPECT_EQ(texture.internalFormat(), c.internalFormat);
    } else {
        EXPECT_EQ(texture.id(), 0u);
        EXPECT_EQ(texture.width(), 0);
        EXPECT_EQ(texture.height(), 0);
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // 4 is GL's default row alignment. It is shared context state, so a value left changed by an
    // upload would alter how later uploads step from row to row.
    EXPECT_EQ(alignment, 4);
    texture.release();
    EXPECT_EQ(texture.id(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gl, TextureCreate, testing::ValuesIn(kTextureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads level 0 as four bytes per texel. The size must be that of the texture, because
// glGetTexImage writes the whole level whatever the vector can hold. The active unit's 2D binding
// is 0 afterwards, so a caller that needs a texture bound there has to bind it again.
std::vector<uint8_t> readTexture(GLuint texture, int32_t width, int32_t height) {
    std::vector<uint8_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

TEST_F(GlTest, TextureUpdateReplacesEveryTexelOfOddWidthRows) {
    // Three RGB texels per row: 9 bytes, not a multiple of 4, so the row alignment matters.
    GlTexture texture;
    // Two rows of three RGB texels make 18 bytes. They are all zero, so a texel the update misses
    // stays 0 and cannot match the second set.
    const uint8_t first[18] = {};
    ASSERT_TRUE(
        texture.create(3, 2, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE, first, GL_RGB, GL_UNSIGNED_BYTE));
    uint8_t second[18];
    for (int i = 0; i < 18; ++i) {
        // Runs from 1 to 171, so each byte is distinct, nonzero and in range. If rows were padded
        // to 4 bytes, the second row would be read from byte 12 instead of 9, and its first value
        // would be 121 instead of 91.
        second[i] = static_cast<uint8_t>(10 * i + 1);
    }
    texture.update(second, GL_RGB, GL_UNSIGNED_BYTE);
    std::vector<uint8_t> texels = readTexture(texture.id(), 3, 2);
    for (int t = 0; t < 6; ++t) {
        for (int ch = 0; ch < 3; ++ch) {
            // The source has three bytes per texel and the read-back has four, hence the two
            // strides. Alpha is not compared, since the RGB data does not supply it.
            EXPECT_EQ(texels[static_cast<size_t>(t * 4 + ch)], second[t * 3 + ch]) << "texel " << t;
        }
    }
    texture.release();
    texture.update(second, GL_RGB, GL_UNSIGNED_BYTE); // empty: ignored
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- render target -----------------------------------------------------------------------------------

TEST_F(GlTest, RenderTargetIsReusedWithoutClearing) {
    GlRenderTarget target;
    ASSERT_TRUE(target.ensure(16, 8, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), target.framebuffer()) << "a new target is left bound";
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);

    // Opaque red marks the contents, so a later clear to transparent would show. The clear reaches
    // the target only because ensure left it bound.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Unbinds the target so that the binding check after the second ensure can tell whether that
    // call bound anything.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLuint framebuffer = target.framebuffer();
    GLuint texture = target.texture().id();

    // Same size and format: nothing made, bound or cleared. Filter and wrap are not compared.
    ASSERT_TRUE(target.ensure(16, 8, GL_RGBA8, GL_NEAREST, GL_REPEAT));
    EXPECT_EQ(target.framebuffer(), framebuffer);
    EXPECT_EQ(target.texture().id(), texture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(readTexture(texture, 16, 8)[0], 255) << "the second ensure must not clear";

    // Another size: a fresh target, cleared to transparent.
    ASSERT_TRUE(target.ensure(8, 8, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
    std::vector<uint8_t> cleared = readTexture(target.texture().id(), 8, 8);
    // Red is still the context's clear colour here. A new target cleared with that colour would
    // give 255 + 255 = 510, so a sum of 0 shows that ensure clears with transparent black instead.
    EXPECT_EQ(cleared[0] + cleared[3], 0);

    // The names are copied first because a released target no longer gives them, and the checks
    // below need them.
    framebuffer = target.framebuffer();
    texture = target.texture().id();
    target.release();
    EXPECT_FALSE(target.usable());
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(GlTest, RenderTargetOfNoSizeIsNotUsable) {
    GlRenderTarget target;
    EXPECT_FALSE(target.ensure(0, 8, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_FALSE(target.usable());
    EXPECT_EQ(target.framebuffer(), 0u);
}

// ---- instance buffers --------------------------------------------------------------------------------

TEST_F(GlTest, InstanceBufferLayout) {
    GlInstanceBuffer buffer;
    ASSERT_TRUE(buffer.create({4, 4, 4}, 1));
    EXPECT_EQ(buffer.floatsPerInstance(), 12);
    // Attribute settings belong to the vertex array, so it has to be bound before the queries
    // below, which read whichever one is current.
    glBindVertexArray(buffer.vertexArray());
    for (GLuint location = 0; location < 3; ++location) {
        GLint enabled = 0, size = 0, stride = 0, divisor = 0, type = 0;
        void* offset = nullptr;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(enabled, GL_TRUE) << location;
        EXPECT_EQ(size, 4) << location;
        // Three attributes of four floats make 12 floats, or 48 bytes, per instance. Each
        // attribute takes 16 bytes, so the offsets checked below are 0, 16 and 32.
        EXPECT_EQ(stride, 48) << location;
        EXPECT_EQ(divisor, 1) << location;
        EXPECT_EQ(type, GL_FLOAT) << location;
        EXPECT_EQ(reinterpret_cast<intptr_t>(offset), static_cast<intptr_t>(location * 16)) << location;
    }
    glBindVertexArray(0);
    buffer.release();
}

TEST_F(GlTest, InstanceBufferGrowsOnlyAndRewritesInPlace) {
    GlInstanceBuffer buffer;
    ASSERT_TRUE(buffer.create({4, 4}, 1));
    std::vector<float> large(10 * 8);
    for (size_t i = 0; i < large.size(); ++i) {
        // Each float holds its own index, so a value read back later tells exactly which upload it
        // came from and where it belongs.
        large[i] = static_cast<float>(i);
    }
    buffer.upload(large.data(), 10);
    EXPECT_EQ(buffer.count(), 10);
    // Two attributes of four floats are 8 floats, or 32 bytes, per instance; ten instances take
    // 320 bytes.
    EXPECT_EQ(buffer.capacityBytes(), 320);

    std::vector<float> small(3 * 8, -1.0f);
    buffer.upload(small.data(), 3);
    EXPECT_EQ(buffer.count(), 3);
    EXPECT_EQ(buffer.capacityBytes(), 320);

    std::vector<float> stored(10 * 8);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.buffer());
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 320, stored.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 320) << "the larger storage is kept";
    EXPECT_EQ(stored[0], -1.0f);
    // Three instances of 8 floats overwrite indices 0 to 23. Index 23 is the last new value, and
    // index 24 is the first that still holds the large upload.
    EXPECT_EQ(stored[23], -1.0f);
    EXPECT_EQ(stored[24], 24.0f) << "past the small upload the old data stays";

    // An upload of no instances sets the count to 0 but keeps the storage, so a later upload of up
    // to ten instances fits without growing.
    buffer.upload(large.data(), 0);
    EXPECT_EQ(buffer.count(), 0);
    EXPECT_EQ(buffer.capacityBytes(), 320);

    GLuint vao = buffer.vertexArray();
    GLuint name = buffer.buffer();
    buffer.release();
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(name));
    EXPECT_EQ(buffer.capacityBytes(), 0);
    buffer.upload(large.data(), 10); // empty: ignored
    EXPECT_EQ(buffer.count(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- full-screen triangle, helpers -------------------------------------------------------------------

TEST_F(GlTest, FullScreenTriangleCoversTheViewportWithUvZeroToOne) {
    GlRenderTarget target;
    // ensure leaves the new target bound with a viewport of its full size, so the draw below needs
    // no further setup to land in it.
    ASSERT_TRUE(target.ensure(64, 32, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    GlProgram program;
    ASSERT_TRUE(buildProgram(program,
                             "in vec2 vUV;\nout vec4 oCol;\nvoid main() { oCol = vec4(vUV, 0, 1); }\n",
                             nullptr, nullptr));
    GLuint vao = 0;
    ensureVertexArray(vao);
    ASSERT_NE(vao, 0u);
    glUseProgram(program.id());
    drawFullScreenTriangle(vao);
    // Starts at -1 so that a query that writes nothing cannot pass for an unbound vertex array.
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    std::vector<uint8_t> texels = readTexture(target.texture().id(), 64, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &texels[static_cast<size_t>((y * 64 + x) * 4)];
            // UVs are sampled at pixel centres: x = 0 gives 0.5 / 64 * 255, about 1.99, and x = 63
            // gives about 253. The tolerance of one step covers rounding to 8 bits. ASSERT stops
            // at the first bad pixel instead of reporting up to 2048 of them.
            ASSERT_NEAR(p[0], (x + 0.5) / 64 * 255, 1.0) << x << "," << y;
            ASSERT_NEAR(p[1], (y + 0.5) / 32 * 255, 1.0) << x << "," << y;
            ASSERT_EQ(p[3], 255) << x << "," << y;
        }
    }
    GLuint kept = vao;
    ensureVertexArray(vao);
    EXPECT_EQ(vao, kept) << "an existing vertex array is kept";
    releaseVertexArray(vao);
    EXPECT_EQ(vao, 0u);
    EXPECT_FALSE(glIsVertexArray(kept));
    releaseVertexArray(vao); // nothing to release
    program.release();
    target.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTest, BindTextureUsesTheUnitGiven) {
    GlTexture texture;
    ASSERT_TRUE(
        texture.create(1, 1, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE));
    bindTexture(5, texture.id());
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // This query answers for the active unit only, so it is the check just below on the active
    // unit that ties the result to unit 5.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE5);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.id());
    bindTexture(5, 0);
    glActiveTexture(GL_TEXTURE0);
    texture.release();
}

// ---- host state guard --------------------------------------------------------------------------------

TEST_F(GlTest, StateGuardHandsBackTheHostDefaults) {
    GlRenderTarget hostOutput;
    ASSERT_TRUE(hostOutput.ensure(40, 30, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    GLuint hostFbo = hostOutput.framebuffer();
    // Four different values, none of them 0, so a viewport that is swapped, reset or only partly
    // restored shows up. The rectangle lies inside the 40 by 30 output.
    const int32_t hostViewport[4] = {3, 4, 30, 20};
    ::host::applyState(::host::hostDefaultState(hostFbo, hostViewport));

    GlRenderTarget ours;
    GlTexture texture;
    GlProgram program;
    GlInstanceBuffer instances;
    // Declared outside the block because the guard, and the viewport it returns, are gone by the
    // time the values are compared.
    int32_t saved[4] = {};
    {
        // The inner block sets the guard's lifetime: state is handed back when it is destroyed at
        // the closing brace, also when a failed ASSERT leaves the test early.
        GlStateGuard guard(hostFbo);
        for (int i = 0; i < 4; ++i) {
            saved[i] = guard.viewport()[i];
        }
        EXPECT_EQ(guard.hostFramebuffer(), hostFbo);
        // Everything a pass may leave behind.
        ASSERT_TRUE(ours.ensure(8, 8, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
        ASSERT_TRUE(
            texture.create(2, 2, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE));
        ASSERT_TRUE(buildProgram(program, kColorBody, nullptr, nullptr));
        ASSERT_TRUE(instances.create({4}, 1));
        glUseProgram(program.id());
        glBindVertexArray(instances.vertexArray());
        glBindBuffer(GL_ARRAY_BUFFER, instances.buffer());
        for (GLuint unit = 0; unit < 8; ++unit) {
            bindTexture(unit, texture.id());
        }
        // The loop has bound a texture on units 0 to 7. Leaving unit 6 active means the guard has
        // to restore the selected unit as well as the bindings on each unit.
        glActiveTexture(GL_TEXTURE6);
        glEnable(GL_BLEND);
        glBlendEquation(GL_MAX);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glViewport(1, 1, 2, 2);
        glEnable(0xFFFF); // a pending error of ours
        glEnable(0xFFFE);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saved[i], hostViewport[i]);
    }
    // Captured after the guard has gone but before the objects are released. Deleting a bound
    // object resets its binding to 0, so releasing first would hide a binding the guard had left
    // behind.
    auto differences =
        ::host::stateDifferences(::host::hostDefaultState(hostFbo, hostViewport), ::host::captureState());
    for (const auto& line : differences) {
        ADD_FAILURE() << line;
    }
    ours.release();
    texture.release();
    program.release();
    instances.release();
    hostOutput.release();
}

// ---- GL loading ----------------------------------------------------------------------------------------

TEST_F(GlTest, LookupAnswersOnlyWhileAContextIsCurrent) {
    EXPECT_NE(platform::glProcAddress("glCreateShader"), nullptr);
    EXPECT_NE(platform::glProcAddress("glGetString"), nullptr);
    // TearDown destroys the context again after this, so destroy has to accept a second call.
    context_.destroy();
    EXPECT_EQ(platform::glProcAddress("glCreateShader"), nullptr);
}

// Loading runs once per process, so each case runs in a fresh child process.
TEST(GlLoading, WithoutAContextItFailsForGood) {
    // In this style the child starts the test binary anew and runs only this test. A plain fork
    // would inherit the parent's memory, including a load result stored by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report back only through its exit code. It is 0 when the first load fails, the
    // context is then created and the second load still fails, so a failed result is kept even
    // once a context exists.
    EXPECT_EXIT(
        {
            bool first = loadGl();
            ::host::GlContext context;
            std::string error;
            bool created = context.create(&error);
            bool second = loadGl();
            context.destroy();
            std::exit(!first && created && !second ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GlLoading, WithACoreContextItIsReadyAndStaysReady) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Here the load comes first and the context is destroyed before the second call, so a second
    // success cannot come from a current context. Exit code 0 needs the creation and both loads to
    // succeed.
    EXPECT_EXIT(
        {
            ::host::GlContext context;
            std::string error;
            bool created = context.create(&error);
            bool first = loadGl();
            context.destroy();
            bool second = loadGl(); // answered from the stored result, GL is not touched
            std::exit(created && first && second ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace fx
