/*
 * Fills the material table when Sets is constructed and then answers lookups from it. GetMaterial
 * refuses a number outside the table, whereas MaterialElasticity falls back to material 0, and
 * neither changes the table.
 */
#include "world/sets.h"

namespace wx {

// Its constructor runs during static initialisation, so an initialiser in another source file
// cannot count on a filled table.
TSets Sets;

TSets::TSets() {
    Load_Settings_Sets();
}

void TSets::Load_Settings_Sets() {
    const auto oneRow = [](TMaterialRow row, double elasticity, double damping) {
        return TMaterialEntry{row, row, elasticity, damping};
    };
    Table_[0] = oneRow({1.0, 1.0, 0.2, 0.994, 0.2}, 0.003, -0.3);
    Table_[1] = oneRow({0.06, 0.997, 0.03, 0.94, 0.00001}, 0.003, -0.3);
    Table_[2] = oneRow({1.0, 1.0, 0.09, 0.999, 0.017}, 0.0016, -0.16);
    Table_[3] = oneRow({1.0, 1.0, 0.1, 0.994, 0.02}, 0.003, -0.3);
    Table_[4] = {{0.51, 0.998, 0.1, 0.99, 0.02}, {2.91, 0.998, 0.1, 0.99, 0.02}, 0.003, -0.1};
    Table_[5] = oneRow({1.0, 1.0, 1.0, 1.0, 1.0}, 0.002, -0.3);
    FigureElasticity5_ = 0.0003;
}

bool TSets::GetMaterial(int32_t material, bool lowerRow, TMaterialValues& values) const {
    // The caller's values are written only on success; on false they stay as they were.
    if (material < 0 || material >= MaterialCount) {
        return false;
    }
    const TMaterialEntry& entry = Table_[static_cast<size_t>(material)];
    const TMaterialRow& row = lowerRow && material == TwoRowMaterial ? entry.Lower : entry.Upper;
    values = {static_cast<float>(row.AirGravity), static_cast<float>(row.AirFriction),
              static_cast<float>(row.AirRoll),    static_cast<float>(row.WaterFriction),
              static_cast<float>(row.WaterRoll),  static_cast<float>(entry.Elasticity),
              static_cast<float>(entry.Damping)};
    return true;
}

float TSets::MaterialElasticity(int32_t material) const {
    // Tested before the range check because 5 is a valid row too: a figure gets 0.0003 here, while
    // GetMaterial reports the row's 0.002.
    if (material == 5) {
        return static_cast<float>(FigureElasticity5_);
    }
    if (material < 0 || material >= MaterialCount) {
        material = 0;
    }
    return static_cast<float>(Table_[static_cast<size_t>(material)].Elasticity);
}

float MaterialElasticity(int32_t material) {
    return Sets.MaterialElasticity(material);
}

} // namespace wx
