#include "datagen/demo_levels.h"

#include "datagen/typed_writer.h"

#include <array>

namespace wx::datagen {

namespace {

constexpr std::array<BuiltInLevel, 21> LevelTable = {{
    {"MED1_BacBac.map", u"Chamber bee"},
    {"MED2_Swap.map", u"Swap bee"},
    {"MED3_Tobogan.map", u"Tower bee"},
    {"MED4_Spawn.map", u"Honey bee"},
    {"MED5_Sepaw.map", u"Four bee"},
    {"TUK1_TukTuk.map", u"Blower"},
    {"TUK2_Poschodak.map", u"Leveller"},
    {"TUK3_Poposchodak.map", u"Rover"},
    {"TUK4_Wodnan.map", u"Aquaplaner"},
    {"TUK5_EyeEye.map", u"Watcher"},
    // The menu background level, loaded at start and on every return to the tournament menu.
    {"KOS1_Granon.map", u"Atomic"},
    {"KOS2_Gulatik.map", u"Ufonic"},
    {"KOS3_Asteroider.map", u"Asteroic"},
    {"KOS4_Atomic.map", u"Moleculic"},
    {"KOS5_Martan.map", u"Marsoic"},
    {"SUR1_SupSup.map", u"Soup Dream"},
    {"SUR2_Flop.map", u"Tube Dream"},
    {"SUR3_Cross.map", u"Desert Dream"},
    {"SUR4_Vitahas.map", u"Elevator Dream"},
    // The space in the name is part of the file name the game looks for.
    {"SUR5_Surreal Dream.map", u"Surreal Dream"},
    {"Congratulations.map", u""},
}};

} // namespace

std::span<const BuiltInLevel> BuiltInLevels() {
    return LevelTable;
}

std::vector<std::string> DemoLevelFiles() {
    std::vector<std::string> files;
    for (const BuiltInLevel& level : LevelTable) {
        files.emplace_back(level.MapFile);
    }
    files.emplace_back("Logo.map");
    files.emplace_back("tutorial.map");
    return files;
}

std::vector<uint8_t> PlaceholderLevelFile(std::string_view mapFile) {
    // The level writer replaces this once the level reader exists.
    TypedWriter out;
    out.String("Wobbix placeholder level").String(mapFile);
    return out.Take();
}

} // namespace wx::datagen
