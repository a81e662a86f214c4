#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/mdx.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace wx {

bool TLevel::LoadFromFile(const std::string& path, int32_t mode) {
    Trace(TraceLevel + 14);
    static_cast<void>(mode);
    if (!DataFileExists(path)) {
        return false;
    }
    Loading = true;
    FileName = path;
    // The sections of the file are read by the parts of the level that own them.
    TMassFileStream stream(path);
    Title = ExtractFileBaseName(path);
    Key = Title;
    std::transform(Key.begin(), Key.end(), Key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Loading = false;
    Restart(false, false);
    return true;
}

} // namespace wx
