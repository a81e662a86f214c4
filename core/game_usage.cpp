/*
 * Only an exact, case-sensitive "--help" matches; argv[1] is read only once argc shows it exists.
 */
#include "core/game_usage.h"

#include "core/trace.h"
#include "platform/command_line.h"

namespace wx {

bool ShowGameUsageIfAsked(int argc, char** argv) {
    Trace(TraceGameUsage + 0);
    if (argc < 2 || std::string_view(argv[1]) != "--help") {
        return false;
    }
    ShowUsage(GameUsage);
    return true;
}

} // namespace wx
