#include "tools/obj_lib.h"

#include "core/trace.h"

namespace wx {

// The archive set names its folders with backslashes, whatever the host system uses.
TObjLib::TObjLib(const std::string& dataRoot) : RootPath(dataRoot + "Objects\\") {
    Trace(TraceObjLib + 0);
}

const std::string& TObjLib::Root() const {
    Trace(TraceObjLib + 1);
    return RootPath;
}

bool TObjLib::IsPreviewImage(int32_t) const {
    Trace(TraceObjLib + 2);
    return false;
}

} // namespace wx
