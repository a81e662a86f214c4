#include "platform/gl_drivers.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace wx {

void PinLoadedGlDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // The driver itself and the vendor libraries that the GL dispatch loads on demand.
            if (name != nullptr && (std::strstr(name, "/dri/") != nullptr || std::strstr(name, "_mesa") != nullptr ||
                                    std::strstr(name, "libGL") != nullptr || std::strstr(name, "libEGL") != nullptr)) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace wx
