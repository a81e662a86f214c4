/*
 * Showing the notice queues a message box request; its answer later runs the button handler, which
 * closes the notice and calls OnClose.
 */
#include "net/message_dlg_firewall.h"

#include "core/texts.h"
#include "core/trace.h"
#include "platform/message_box.h"

namespace wx {

TMessageDlgFirewall::TMessageDlgFirewall(std::function<void()> onClose)
    : OnClose(std::move(onClose)), Self(std::make_shared<TMessageDlgFirewall*>(this)) {
    Trace(TraceFirewall + 0);
}

void TMessageDlgFirewall::FormShow() {
    Trace(TraceFirewall + 1);
    Shown = true;
    LabelText = LanguageTexts[FirewallNoticeTextEntry];
    ButtonText = LanguageTexts[FirewallNoticeButtonEntry];
    IsVisible = true;

    MessageRequest16 request;
    request.Title = Caption;
    request.Text = LabelText;
    request.Buttons[0] = ButtonText;
    // Capturing the shared pointer instead would keep lock() succeeding after the notice is
    // destroyed, leaving a dangling pointer to call through.
    std::weak_ptr<TMessageDlgFirewall*> notice = Self;
    request.OnAnswer = [notice](const MessageAnswer&) {
        if (auto alive = notice.lock()) {
            (*alive)->TntButton2Click();
        }
    };
    RequestMessage(std::move(request));
}

void TMessageDlgFirewall::TntButton2Click() {
    Trace(TraceFirewall + 2);
    FormClose();
}

void TMessageDlgFirewall::FormClose() {
    Trace(TraceFirewall + 3);
    // Closing counts as shown even if FormShow never ran.
    Shown = true;
    // Cleared before the callback, so OnClose already sees Visible() return false.
    IsVisible = false;
    if (OnClose) {
        OnClose();
    }
}

bool TMessageDlgFirewall::Visible() const {
    Trace(TraceFirewall + 4);
    return IsVisible;
}

} // namespace wx
