// The dedicated server program.
//
// For now it only sets what the shared call trace and error log need to know of the server build.

#include "core/trace.h"

int main() {
    wx::TraceSmallHelpers = true;
    wx::SetErrorLogTitle(wx::ServerErrorLogTitle);
    return 0;
}
