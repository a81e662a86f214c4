#pragma once
// The start window. It is never shown; what remains of it is the opener of web pages that the menu's
// buttons and the start-up's failure messages use.

#include <string>

namespace wx {

class TStartForm {
public:
    // Opens an http or https address in the player's browser; false for any other address or when no
    // browser could be started.
    bool OpenWebPage(const std::string& address);
};

} // namespace wx
