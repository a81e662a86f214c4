#include "datagen/demo_texts.h"

namespace wx::datagen {

std::vector<LanguageEntry> EnglishTexts() {
    return {
        // The start-up messages and their buttons.
        {841, u"Open download page"},
        {905, u"This computer offers no 3D graphics that Wobbix Tournament can use. The game will close now."},
        {1365, u"Do you want to play Wobbix Tournament in full screen?"},
        {1366, u"Yes"},
        {1367, u"No"},
        {1368, u"Do not ask again"},
        {1442, u"Wobbix Tournament is already running."},
        {1888, u"OK"},
    };
}

} // namespace wx::datagen
