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

void TLevel::RenderFrame(bool drawMenu) {
    Trace(TraceLevel + 16);
    static_cast<void>(drawMenu);
    MDX.ClearViewport(ClearColor);
}

void TLevel::DrawLoadingScreen(int32_t progress) {
    Trace(TraceLevel + 17);
    static_cast<void>(progress);
}

void TLevel::ShowFirstLogo() {
    Trace(TraceLevel + 18);
}

} // namespace wx
