// The outline geometry's GL part under a real context: what initGl makes, what each stage uploads, the
// grid textures' empty state, the unit table upload and the two instanced draws.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/GlDraw.h"
#include "render/OutlineGeometryGl.h"
#include "shell/GeometryFeed.h"
#include "slices/SliceLoader.h"
#include "tests/geometry/GeometryFixtures.h"
#include "tests/render/GlTestContext.h"

namespace fx {
namespace {

using test::rectSlice;
using test::setOf;

// A contour of n points whose radius swings by 4 px, 40 times round: crowded enough for a cell grid.
Slice wavySlice(float cx, float cy, float r, int n) {
    return test::compositionSlice(test::wavyPoints(cx, cy, r, n, 4.0f, 40.0f), "w");
}

GeometryRequest request(int32_t w, int32_t h) {
    GeometryRequest r;
    r.viewWidth = w;
    r.viewHeight = h;
    r.reachInside = 20.0f;
    r.reachOutside = 6.0f;
    r.period = 16.0f;
    return r;
}

std::vector<float> readTexture(const GlTexture& t, GLenum format, int components) {
    std::vector<float> out(size_t(t.width()) * size_t(t.height()) * size_t(components), -7.0f);
    glBindTexture(GL_TEXTURE_2D, t.id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

std::vector<float> readBuffer(const GlInstanceBuffer& b) {
    std::vector<float> out(size_t(b.count()) * size_t(b.floatsPerInstance()));
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * 4), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

class OutlineGeometryGlTest : public GlTest {
protected:
    void TearDown() override {
        geo.releaseGl();
        GlTest::TearDown();
    }
    // A frame's refresh as the shell makes it: the request handed over, the newest tables of its size shown.
    bool refresh(const GeometryRequest& r, const SliceSetHandle& set) {
        return refreshGeometry(feed, geo, r, set);
    }
    GeometryFeed feed;
    OutlineGeometryGl geo;
};

TEST_F(OutlineGeometryGlTest, NothingBeforeInit) {
    EXPECT_FALSE(refresh(request(640, 480), nullptr));
    EXPECT_TRUE(geo.tables().units().primitives.empty());
}

TEST_F(OutlineGeometryGlTest, InitMakesBuffersAndTextures) {
    ASSERT_TRUE(geo.initGl());
    EXPECT_EQ(geo.edgeTex().width(), 256);
    EXPECT_EQ(geo.edgeTex().height(), 512);
    EXPECT_EQ(geo.unitTex().width(), 256);
    EXPECT_EQ(geo.unitTex().height(), 4);
    EXPECT_EQ(geo.primitiveInstanceBuffer().floatsPerInstance(), kInstanceFloats);
    EXPECT_EQ(geo.boxInstanceBuffer().floatsPerInstance(), 8);
    EXPECT_TRUE(geo.unitTableNeedsUpload());
    EXPECT_TRUE(refresh(request(640, 480), nullptr));
    EXPECT_FALSE(refresh(request(640, 480), nullptr));
    EXPECT_FALSE(refresh(request(0, 480), nullptr));
    // A new initGl forgets the keys: the next refresh runs again.
    geo.releaseGl();
    EXPECT_TRUE(geo.tables().units().primitives.empty());
    EXPECT_EQ(geo.edgeTex().id(), 0u);
    ASSERT_TRUE(geo.initGl());
    EXPECT_TRUE(refresh(request(640, 480), nullptr));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The loader's current set before any publication is the empty set, which falls back to the full frame.
TEST_F(OutlineGeometryGlTest, RefreshWithTheLoadersSet) {
    ASSERT_TRUE(geo.initGl());
    ASSERT_TRUE(refresh(request(640, 480), SliceLoader::instance().currentSet()));
    ASSERT_EQ(geo.tables().layout().outlines.size(), 1u);
    EXPECT_EQ(geo.tables().layout().outlines[0].points[1].x, 640.0f);
    EXPECT_FALSE(refresh(request(640, 480), SliceLoader::instance().currentSet()));
}

TEST_F(OutlineGeometryGlTest, StagesUploadTheirTables) {
    ASSERT_TRUE(geo.initGl());
    auto set = setOf({rectSlice(100, 100, 300, 200), rectSlice(400, 50, 500, 300)}, 1);
    GeometryRequest r = request(640, 480);
    r.cornerRadius = 10.0f;
    ASSERT_TRUE(refresh(r, set));
    EXPECT_EQ(readBuffer(geo.primitiveInstanceBuffer()), geo.tables().edges().instances);
    EXPECT_EQ(readBuffer(geo.boxInstanceBuffer()), geo.tables().boxInstanceData());
    std::vector<float> edge = readTexture(geo.edgeTex(), GL_RGBA, 4);
    const std::vector<float>& texels = geo.tables().edgeTexels().texels;
    ASSERT_LE(texels.size(), edge.size());
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), edge.begin()));

    // Only the period changed: the edge texture follows, the instances stay.
    r.period = 40.0f;
    ASSERT_TRUE(refresh(r, set));
    edge = readTexture(geo.edgeTex(), GL_RGBA, 4);
    EXPECT_TRUE(std::equal(geo.tables().edgeTexels().texels.begin(), geo.tables().edgeTexels().texels.end(),
                           edge.begin()));
    EXPECT_EQ(readBuffer(geo.primitiveInstanceBuffer()), geo.tables().edges().instances);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Targets of several sizes drawn in turn, as hosts draw an output and its previews: each size keeps its own
// tables and GL objects, so going back to a size binds its objects and uploads nothing; the size drawn least
// recently makes room for one more than kKeptViews, and is built again when it comes back.
TEST_F(OutlineGeometryGlTest, EachViewSizeKeepsItsTablesAndObjects) {
    ASSERT_TRUE(geo.initGl());
    auto set = setOf({rectSlice(100, 100, 300, 200), rectSlice(400, 50, 500, 300)}, 1);
    const int32_t widths[] = {640, 320, 160, 96, 1280};
    std::vector<GLuint> edgeIds;
    for (int32_t w : {640, 320, 160, 96}) {
        EXPECT_TRUE(refresh(request(w, w * 9 / 16), set)) << w;
        EXPECT_EQ(geo.tables().viewWidth(), w);
        edgeIds.push_back(geo.edgeTex().id());
    }
    EXPECT_EQ(geo.keptViews(), OutlineGeometryGl::kKeptViews);
    EXPECT_EQ(feed.keptViews(), GeometryFeed::kKeptViews);
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < 4; ++i) {
            const int32_t w = widths[i];
            EXPECT_FALSE(refresh(request(w, w * 9 / 16), set)) << w << ": uploaded again";
            EXPECT_EQ(geo.tables().viewWidth(), w);
            EXPECT_EQ(geo.edgeTex().id(), edgeIds[i]);
            EXPECT_EQ(readBuffer(geo.primitiveInstanceBuffer()), geo.tables().edges().instances);
        }
    }
    // A fifth size takes the objects of the one drawn least recently (640), which is built anew on return.
    EXPECT_TRUE(refresh(request(1280, 720), set));
    EXPECT_EQ(geo.edgeTex().id(), edgeIds[0]);
    EXPECT_EQ(geo.keptViews(), OutlineGeometryGl::kKeptViews);
    EXPECT_EQ(feed.keptViews(), GeometryFeed::kKeptViews);
    EXPECT_FALSE(refresh(request(320, 180), set));
    EXPECT_TRUE(refresh(request(640, 360), set));
    EXPECT_EQ(geo.tables().viewWidth(), 640);
    EXPECT_EQ(readBuffer(geo.primitiveInstanceBuffer()), geo.tables().edges().instances);

    // After a new context every size uploads again into new objects.
    geo.releaseGl();
    ASSERT_TRUE(geo.initGl());
    EXPECT_TRUE(refresh(request(320, 180), set));
    EXPECT_EQ(readBuffer(geo.primitiveInstanceBuffer()), geo.tables().edges().instances);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OutlineGeometryGlTest, GridTexturesFollowTheCellGrids) {
    ASSERT_TRUE(geo.initGl());
    auto plain = setOf({rectSlice(100, 100, 300, 200)}, 1);
    GeometryRequest r = request(1280, 720);
    ASSERT_TRUE(refresh(r, plain));
    ASSERT_NE(geo.gridTex().id(), 0u);
    EXPECT_EQ(readTexture(geo.gridTex(), GL_RGBA, 4), std::vector<float>(256 * 8 * 4, 0.0f));
    EXPECT_EQ(geo.cellTex().width(), 2048);
    EXPECT_EQ(geo.cellTex().height(), 1);
    const GLuint cellId = geo.cellTex().id(), listId = geo.listTex().id();
    // No grid before and none now: the textures are left as they are.
    r.reachOutside = 30.0f;
    ASSERT_TRUE(refresh(r, plain));
    EXPECT_EQ(geo.cellTex().id(), cellId);
    EXPECT_EQ(geo.listTex().id(), listId);

    auto crowded = setOf({wavySlice(640, 360, 300, 256)}, 2);
    r.reachInside = 150.0f;
    ASSERT_TRUE(refresh(r, crowded));
    ASSERT_EQ(geo.tables().edges().gridUnits, 1);
    const std::vector<float> grid = readTexture(geo.gridTex(), GL_RGBA, 4);
    EXPECT_EQ(grid, geo.tables().edges().gridTable);
    const std::vector<float> cells = readTexture(geo.cellTex(), GL_RG, 2);
    const std::vector<float>& cpuCells = geo.tables().edges().cells;
    EXPECT_EQ(geo.cellTex().height(), int32_t((cpuCells.size() / 2 + 2047) / 2048));
    EXPECT_TRUE(std::equal(cpuCells.begin(), cpuCells.end(), cells.begin()));
    EXPECT_TRUE(
        std::all_of(cells.begin() + long(cpuCells.size()), cells.end(), [](float v) { return v == 0.0f; }));
    const std::vector<float> list = readTexture(geo.listTex(), GL_RED, 1);
    EXPECT_TRUE(std::equal(geo.tables().edges().list.begin(), geo.tables().edges().list.end(), list.begin()));

    // Back to no grid: the previous build had one, so the empty state is written once.
    ASSERT_TRUE(refresh(r, plain));
    EXPECT_EQ(readTexture(geo.gridTex(), GL_RGBA, 4), std::vector<float>(256 * 8 * 4, 0.0f));
    EXPECT_EQ(geo.cellTex().height(), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Quads placed from the instance data as the outline vertex stage places them, filled white.
const char* const kQuadVertex = R"(#version 410 core
layout(location = 0) in vec4 iAB;
layout(location = 1) in vec4 iIdx;
layout(location = 2) in vec4 iExt;
layout(location = 3) in vec4 iInner;
uniform vec2 uView;
void main() {
    vec2 a = iAB.xy, b = iAB.zw;
    float l = max(length(b - a), 1e-4);
    vec2 d = (b - a) / l, n = vec2(-d.y, d.x);
    bool inner = (gl_VertexID & 2) != 0;
    vec2 reach = inner ? iInner.xy : iExt.xy;
    float sx = (gl_VertexID & 1) == 0 ? -reach.x : l + reach.y;
    float sy = inner ? iIdx.w + iIdx.z : -(iExt.z + iIdx.z);
    vec2 p = a + d * sx + n * sy;
    gl_Position = vec4(p / uView * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kBoxVertex = R"(#version 410 core
layout(location = 0) in vec4 iCA;
layout(location = 1) in vec4 iHI;
uniform vec2 uView;
uniform float uGrow;
void main() {
    vec2 ax = iCA.zw, ay = vec2(-ax.y, ax.x);
    vec2 h = iHI.xy + vec2(uGrow);
    vec2 q = vec2((gl_VertexID & 1) == 0 ? -h.x : h.x, (gl_VertexID & 2) == 0 ? -h.y : h.y);
    vec2 p = iCA.xy + ax * q.x + ay * q.y;
    gl_Position = vec4(p / uView * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kWhite = R"(#version 410 core
uniform sampler2D uEdgeTex, uUnitTex, uGridTex, uCellTex, uListTex;
uniform vec2 uFragOrg, uFragScale;
out vec4 oCol;
void main() {
    // Every sampler and uniform in use (blue); green: the unit table's level, 1 for every unit.
    float level = texelFetch(uUnitTex, ivec2(0, 0), 0).x;
    float sum = texelFetch(uEdgeTex, ivec2(0), 0).x + uFragOrg.x + uFragScale.x + uFragScale.y +
        texelFetch(uGridTex, ivec2(0), 0).x + texelFetch(uCellTex, ivec2(0), 0).x + texelFetch(uListTex, ivec2(0), 0).x;
    oCol = vec4(1.0, level, min(abs(sum), 1.0), 1.0);
}
)";

const char* const kBoxFragment = R"(#version 410 core
uniform sampler2D uUnitTex;
out vec4 oCol;
void main() { oCol = vec4(1.0, texelFetch(uUnitTex, ivec2(0, 0), 0).x, 1.0, 1.0); }
)";

std::vector<unsigned char> readPixels(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool lit(const std::vector<unsigned char>& px, int w, int x, int y) {
    return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 1] > 128;
}

TEST_F(OutlineGeometryGlTest, DrawsOneQuadPerPrimitiveAndPerBox) {
    constexpr int W = 320, H = 240;
    ASSERT_TRUE(geo.initGl());
    GlRenderTarget target;
    ASSERT_TRUE(target.ensure(W, H, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    // A 100 x 60 rectangle with its lower left corner at (100, 80) in y-up view px.
    auto set = setOf({rectSlice(100, H - 140.0f, 200, H - 80.0f)}, 1);
    GeometryRequest r = request(W, H);
    r.reachInside = 4.0f;  // quads reach 1.25^7 + 1.5 px inside
    r.reachOutside = 2.0f; // and 1.25^4 + 1.5 px outside
    ASSERT_TRUE(refresh(r, set));

    GlProgram quads;
    ASSERT_TRUE(quads.link(kQuadVertex, kWhite, nullptr));
    glUseProgram(quads.id());
    glUniform2f(quads.uniform("uView"), float(W), float(H));
    clearTransparent();
    geo.drawPrimitives(quads, 0, 1);
    EXPECT_FALSE(geo.unitTableNeedsUpload());
    std::vector<unsigned char> px = readPixels(W, H);
    EXPECT_TRUE(lit(px, W, 150, 80));   // on the bottom side
    EXPECT_TRUE(lit(px, W, 150, 77));   // just outside it
    EXPECT_TRUE(lit(px, W, 150, 85));   // just inside it
    EXPECT_TRUE(lit(px, W, 98, 78));    // in the mitre beyond the corner
    EXPECT_FALSE(lit(px, W, 150, 110)); // the middle, out of reach
    EXPECT_FALSE(lit(px, W, 150, 70));  // far outside
    GLfloat scale[2] = {0, 0};
    glGetUniformfv(quads.id(), quads.uniform("uFragScale"), scale);
    EXPECT_EQ(scale[0], 1.0f);
    EXPECT_EQ(scale[1], 1.0f);

    // Drawn into a half-size viewport, pixels map back to view px.
    glViewport(0, 0, W / 2, H / 2);
    geo.drawPrimitives(quads, 0, 1);
    glGetUniformfv(quads.id(), quads.uniform("uFragScale"), scale);
    EXPECT_EQ(scale[0], 2.0f);
    EXPECT_EQ(scale[1], 2.0f);
    glViewport(0, 0, W, H);

    GlProgram boxes;
    ASSERT_TRUE(boxes.link(kBoxVertex, kBoxFragment, nullptr));
    glUseProgram(boxes.id());
    glUniform2f(boxes.uniform("uView"), float(W), float(H));
    clearTransparent();
    geo.drawBoxes(boxes, 10.0f, 1);
    px = readPixels(W, H);
    EXPECT_TRUE(lit(px, W, 150, 110)); // the box covers the whole slice
    EXPECT_TRUE(lit(px, W, 92, 72));   // grown by 10 px
    EXPECT_FALSE(lit(px, W, 88, 110));
    glUseProgram(0);
    quads.release();
    boxes.release();
    target.release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace fx
