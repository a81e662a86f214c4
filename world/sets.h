#pragma once
// The material table of the character bodies.
//
// Every body has a material number 0 to 5 that decides how it falls, rubs and rolls and how stiff its
// springs are. The physics reads the table at the moment it needs it (when a body takes its material,
// when a figure builds its springs), so a changed value would reach only bodies set up afterwards. In
// play the table keeps the defaults loaded at start-up. The values are kept in double precision and
// become Singles when they are read.

#include <array>
#include <cstddef>
#include <cstdint>

namespace wx {

constexpr int32_t MaterialCount = 6;
// The material whose vertices take one of two rows by their height in the figure.
constexpr int32_t TwoRowMaterial = 4;

// The per-vertex values of one row.
struct TMaterialRow {
    double AirGravity;    // multiplies the level's gravity in air
    double AirFriction;   // velocity factor per step in air (1 = no friction)
    double AirRoll;       // strength of the rolling push in air
    double WaterFriction; // velocity factor per step in water
    double WaterRoll;     // strength of the rolling push in water
};

struct TMaterialEntry {
    TMaterialRow Upper;
    // Differs from Upper only for the two-row material.
    TMaterialRow Lower;
    double Elasticity; // spring stiffness is 40 / rest length x elasticity
    double Damping;    // factor of a vertex's remaining force at the start of the spring step (negative)
};

// A material's values as the physics reads them.
struct TMaterialValues {
    float AirGravity;
    float AirFriction;
    float AirRoll;
    float WaterFriction;
    float WaterRoll;
    float Elasticity;
    float Damping;
};

class TSets {
public:
    // Loads the defaults.
    TSets();

    // Stores the default table.
    void Load_Settings_Sets();

    // The values of material 0 to 5 (for the two-row material the lower row when lowerRow is set; the
    // other materials ignore it). False for any other number, which takes nothing from the table.
    bool GetMaterial(int32_t material, bool lowerRow, TMaterialValues& values) const;

    // The elasticity for figure spring tables: the row's elasticity for materials 0 to 4, an entry of its
    // own for material 5 (which makes a figure of that material softer than a body rebuilding its springs
    // from its vertices), material 0's value for any other number.
    float MaterialElasticity(int32_t material) const;

private:
    std::array<TMaterialEntry, MaterialCount> Table_{};
    double FigureElasticity5_ = 0.0;
};

// The table the physics reads, loaded with the defaults at start-up.
extern TSets Sets;

// Sets.MaterialElasticity (material).
float MaterialElasticity(int32_t material);

} // namespace wx
