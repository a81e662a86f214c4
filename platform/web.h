#pragma once
// Opening a web page in the user's browser. The address comes from a setting or a data file, so only
// plain http and https addresses pass, and the browser is started without a shell: the address is one
// argument and can never become a command or an option.

#include <string>
#include <string_view>
#include <vector>

namespace wx {

// "http://" or "https://" (either case) followed by at least one character, with no blanks and no
// control characters anywhere.
bool IsAcceptedWebAddress(std::string_view address);

class WebOpener {
public:
    virtual ~WebOpener() = default;
    // Called only with accepted addresses; returns whether the browser could be started.
    virtual bool Open(const std::string& address) = 0;
};

// Starts the given launcher program ("xdg-open") found through PATH, and does not wait for it: a thread
// collects its exit so no zombie is left behind.
class SystemWebOpener : public WebOpener {
public:
    explicit SystemWebOpener(std::string launcher = "xdg-open") : Launcher(std::move(launcher)) {}
    bool Open(const std::string& address) override;

private:
    std::string Launcher;
};

class RecordingWebOpener : public WebOpener {
public:
    bool Open(const std::string& address) override;
    std::vector<std::string> Opened;
};

// Replaces the opener used by OpenWebPage; nullptr returns to the system opener. The caller keeps the
// opener alive while it is set.
void SetWebOpener(WebOpener* opener);

// False for a refused address or when the browser could not be started.
bool OpenWebPage(std::string_view address);

} // namespace wx
