#pragma once
// The object library window.
//
// The window is never shown in the game; what matters of it is its root folder, the folder every
// object-group file, figure file and mesh-cache path starts from.

#include <cstdint>
#include <string>

namespace wx {

class TObjLib {
public:
    // dataRoot ends with its separator; the root is dataRoot followed by "Objects\".
    explicit TObjLib(const std::string& dataRoot);

    const std::string& Root() const;
    // Whether a dragged image comes from the library's previews; never, since the window is not shown.
    bool IsPreviewImage(int32_t imageTag) const;

private:
    std::string RootPath;
};

// Set by the program start-up, which owns the form.
inline TObjLib* ObjLib = nullptr;

} // namespace wx
