/*
 * Forwards web addresses to the platform's opener, qualified so that the method never calls
 * itself.
 */
#include "core/start_form.h"

#include "core/trace.h"
#include "platform/web.h"

namespace wx {

bool TStartForm::OpenWebPage(const std::string& address) {
    Trace(TraceStartForm + 0);
    return ::wx::OpenWebPage(address);
}

} // namespace wx
