#pragma once
// The firewall notice: tells the player once, right after the start-up's firewall probe, that a firewall
// may block the game. The main loop stays stopped while it is up; closing it starts the loop again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wx {

constexpr int32_t FirewallNoticeTextEntry = 1884;
constexpr int32_t FirewallNoticeButtonEntry = 1888;

class TMessageDlgFirewall {
public:
    // onClose runs each time the notice closes; it re-enables the main loop's timer.
    explicit TMessageDlgFirewall(std::function<void()> onClose);
    TMessageDlgFirewall(const TMessageDlgFirewall&) = delete;
    TMessageDlgFirewall& operator=(const TMessageDlgFirewall&) = delete;

    // Shows the notice through the deferred message box with the texts of the language table.
    void FormShow();
    // The "Ok" button.
    void TntButton2Click();
    void FormClose();
    bool Visible() const;

    // The notice has been shown in this run; it stays set.
    bool Shown = false;
    std::u16string Caption = u"Wobbix Tournament";
    std::u16string LabelText = u"Firewall might block Wobbix. Unblock game if you also want to play on local network "
                               u"or via internet. Your system should give you that option.";
    std::u16string ButtonText = u"Ok";

private:
    std::function<void()> OnClose;
    bool IsVisible = false;
    // The box answers after the tick that asked for it; the answer reaches the notice only while it lives.
    std::shared_ptr<TMessageDlgFirewall*> Self;
};

} // namespace wx
