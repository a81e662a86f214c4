#include "tools/color_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace wx {
namespace {

struct ComponentCase {
    const char* Label;
    float Value;
    uint32_t Byte;
};

void PrintTo(const ComponentCase& c, std::ostream* os) {
    *os << c.Label;
}

class ColorPickerComponents : public ::testing::TestWithParam<ComponentCase> {};

// Each component is checked in every one of the three places, so that a mix-up of the byte order shows.
TEST_P(ColorPickerComponents, AComponentBecomesTheLowByteOfItsTruncatedProduct) {
    const ComponentCase& c = GetParam();
    TColorPicker picker;
    EXPECT_EQ(picker.Color4fToColor({c.Value, 0.0f, 0.0f, 1.0f}), c.Byte << 16) << "blue";
    EXPECT_EQ(picker.Color4fToColor({0.0f, c.Value, 0.0f, 1.0f}), c.Byte << 8) << "green";
    EXPECT_EQ(picker.Color4fToColor({0.0f, 0.0f, c.Value, 1.0f}), c.Byte) << "red";
}

INSTANTIATE_TEST_SUITE_P(
    ColorComponents, ColorPickerComponents,
    ::testing::Values(ComponentCase{"zero", 0.0f, 0}, ComponentCase{"one", 1.0f, 255},
                      // 127.5 truncates to 127.
                      ComponentCase{"half", 0.5f, 127},
                      // 8.5000004 in exact arithmetic truncates to 8 whatever a single-precision product gives.
                      ComponentCase{"justAboveATie", 1.0f / 30.0f, 8},
                      // 306 keeps its low byte.
                      ComponentCase{"aboveOne", 1.2f, 50},
                      // -76 truncated, kept to its low byte.
                      ComponentCase{"negative", -0.3f, 0xB4},
                      ComponentCase{"infinity", std::numeric_limits<float>::infinity(), 255},
                      ComponentCase{"nan", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<ComponentCase>& info) { return std::string(info.param.Label); });

TEST(ColorPicker, ThreeComponentsPackWithRedInTheLowestByteAndAlphaLeftOut) {
    TColorPicker picker;
    // Blue 1, green 0.2 (51), red 0.
    EXPECT_EQ(picker.Color4fToColor({1.0f, 0.2f, 0.0f, 0.7f}), 0x00FF3300u);
    EXPECT_EQ(picker.Color4fToColor({0.0f, 0.0f, 0.0f, 1.0f}), 0u);
}

} // namespace
} // namespace wx
