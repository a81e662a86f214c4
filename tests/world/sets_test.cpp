/*
 * Checks the material table of TSets against a list of expected values, for the physics values of
 * a body and for the separate elasticity of a figure. Lookups go through a fresh TSets and through
 * the shared wx::Sets with its free function, and both must agree on the defaults. A material
 * outside 0 to 5 is refused by GetMaterial but still gets an elasticity.
 */
#include "world/sets.h"

#include <gtest/gtest.h>

namespace {

using wx::TMaterialValues;
using wx::TSets;

// The figure's elasticity has its own field because material 5 gives 0.0003 there and 0.002 for a
// body.
struct TMaterialCase {
    int32_t Material;
    bool LowerRow;
    TMaterialValues Values;
    float FigureElasticity;
};

// The defaults every body takes in play.
const TMaterialCase DefaultCases[] = {
    {0, false, {1.0f, 1.0f, 0.2f, 0.994f, 0.2f, 0.003f, -0.3f}, 0.003f},
    {1, false, {0.06f, 0.997f, 0.03f, 0.94f, 0.00001f, 0.003f, -0.3f}, 0.003f},
    {2, false, {1.0f, 1.0f, 0.09f, 0.999f, 0.017f, 0.0016f, -0.16f}, 0.0016f},
    {3, false, {1.0f, 1.0f, 0.1f, 0.994f, 0.02f, 0.003f, -0.3f}, 0.003f},
    {4, false, {0.51f, 0.998f, 0.1f, 0.99f, 0.02f, 0.003f, -0.1f}, 0.003f},
    {4, true, {2.91f, 0.998f, 0.1f, 0.99f, 0.02f, 0.003f, -0.1f}, 0.003f},
    {5, false, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.002f, -0.3f}, 0.0003f},
    // Only the two-row material has a lower row.
    {2, true, {1.0f, 1.0f, 0.09f, 0.999f, 0.017f, 0.0016f, -0.16f}, 0.0016f},
};

TEST(MaterialTable, HoldsTheDefaultsOfEveryMaterial) {
    const TSets sets;
    for (const TMaterialCase& test : DefaultCases) {
        SCOPED_TRACE("material " + std::to_string(test.Material) + (test.LowerRow ? " lower row" : ""));
        TMaterialValues values{};
        ASSERT_TRUE(sets.GetMaterial(test.Material, test.LowerRow, values));
        // The table keeps doubles; what the physics gets is the nearest Single.
        EXPECT_EQ(values.AirGravity, test.Values.AirGravity);
        EXPECT_EQ(values.AirFriction, test.Values.AirFriction);
        EXPECT_EQ(values.AirRoll, test.Values.AirRoll);
        EXPECT_EQ(values.WaterFriction, test.Values.WaterFriction);
        EXPECT_EQ(values.WaterRoll, test.Values.WaterRoll);
        EXPECT_EQ(values.Elasticity, test.Values.Elasticity);
        EXPECT_EQ(values.Damping, test.Values.Damping);
        // Takes no row, so both rows of material 4 expect the same result.
        EXPECT_EQ(sets.MaterialElasticity(test.Material), test.FigureElasticity);
    }
}

TEST(MaterialTable, AFigureOfMaterialFiveIsSofterThanItsBody) {
    TMaterialValues values{};
    ASSERT_TRUE(wx::Sets.GetMaterial(5, false, values));
    EXPECT_EQ(values.Elasticity, 0.002f);
    EXPECT_EQ(wx::MaterialElasticity(5), 0.0003f);
    EXPECT_LT(wx::MaterialElasticity(5), values.Elasticity);
}

TEST(MaterialTable, UnknownMaterialsTakeNothingAndGiveMaterialZerosElasticity) {
    const TSets sets;
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign applies.
    for (const int32_t material : {-1, 6, 7, 9, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(material);
        TMaterialValues values{};
        // A recognisable value, to show that a refused lookup leaves the caller's values as they
        // were.
        values.AirGravity = 42.0f;
        EXPECT_FALSE(sets.GetMaterial(material, false, values));
        EXPECT_EQ(values.AirGravity, 42.0f);
        EXPECT_EQ(sets.MaterialElasticity(material), 0.003f);
        EXPECT_EQ(wx::MaterialElasticity(material), 0.003f);
    }
}

} // namespace
