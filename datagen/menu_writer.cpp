#include "datagen/menu_writer.h"

namespace wx::datagen {

std::vector<uint8_t> MenuFileBytes(const MenuFile& menu) {
    static_cast<void>(menu);
    return {};
}

} // namespace wx::datagen
