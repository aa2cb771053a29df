// The headless host's images: PNG files in and out, premultiplied inside, straight alpha in the file.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/Image.h"

namespace {

std::string tempPath(const char* name) {
    return testing::TempDir() + name;
}

struct RoundTripCase {
    const char* name;
    uint8_t alpha; // every pixel's alpha
    int tolerance; // premultiplied values lose precision at low alpha
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name; without
// it a failing case would be shown as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

const RoundTripCase kRoundTrips[] = {
    {"Opaque", 255, 0},
    {"MostlyOpaque", 200, 1},
    {"Faint", 16, 8},
    {"Transparent", 0, 0},
};

class PngRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PngRoundTrip, ReadsBackWhatWasWritten) {
    const RoundTripCase& c = GetParam();
    // Width and height differ, so the size checks after reading would also catch swapped
    // dimensions.
    host::Image image = host::testPattern(17, 9);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        for (size_t ch = 0; ch < 3; ++ch) {
            // The product is computed as int, at most 255 * 255 = 65025, and the division
            // truncates, so no colour exceeds the new alpha: 255 at alpha 200 becomes 200, and 128
            // becomes 100.
            image.rgba[i + ch] = static_cast<uint8_t>(image.rgba[i + ch] * c.alpha / 255);
        }
        image.rgba[i + 3] = c.alpha;
    }
    // The case name is part of the file name, so cases running at the same time do not overwrite
    // each other's picture.
    const std::string path = tempPath((std::string("roundtrip-") + c.name + ".png").c_str());
    std::string error;
    ASSERT_TRUE(host::writePng(path, image, &error)) << error;
    host::Image back;
    ASSERT_TRUE(host::readPng(path, back, &error)) << error;
    ASSERT_EQ(back.width, 17);
    ASSERT_EQ(back.height, 9);
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        ASSERT_NEAR(back.rgba[i], image.rgba[i], c.tolerance) << "byte " << i;
        // Alpha bytes are skipped. For a colour byte the index goes back to the pixel's start and
        // on to its alpha: byte 6 gives 6 - 2 + 3 = 7.
        if (i % 4 != 3) {
            ASSERT_LE(back.rgba[i], back.rgba[i - i % 4 + 3]) << "colour above alpha at byte " << i;
        }
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Image, PngRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Image, MissingFileIsAnErrorWithItsName) {
    host::Image image;
    std::string error;
    EXPECT_FALSE(host::readPng("/nonexistent/picture.png", image, &error));
    EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos) << error;
}

TEST(Image, TestPatternIsPremultipliedAndNeverRepeatsANeighbour) {
    host::Image image = host::testPattern(64, 48);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t* p = image.pixel(x, y);
            ASSERT_LE(p[0], p[3]);
            ASSERT_LE(p[1], p[3]);
            ASSERT_LE(p[2], p[3]);
            // Looking left and up is enough to compare each pair of side-by-side or stacked pixels
            // once; the first column and row have no such neighbour.
            if (x > 0) {
                ASSERT_NE(std::memcmp(p, image.pixel(x - 1, y), 4), 0) << x << "," << y;
            }
            if (y > 0) {
                ASSERT_NE(std::memcmp(p, image.pixel(x, y - 1), 4), 0) << x << "," << y;
            }
        }
    }
}

} // namespace
