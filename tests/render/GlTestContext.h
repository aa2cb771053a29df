// Fixture for tests that render for real: a headless core context under Mesa (llvmpipe when no GPU),
// current on the test's thread, with the plugin's GL loading done.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/GlContext.h"
#include "render/GlLoader.h"

namespace fx {

class GlTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // No skip: a machine without a GPU renders with Mesa's software rasteriser.
        ASSERT_TRUE(context_.create(&error)) << error;
        ASSERT_TRUE(loadGl()) << "GL " << context_.major() << "." << context_.minor() << " on "
                              << context_.renderer();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { context_.destroy(); }

    ::host::GlContext context_;
};

} // namespace fx
