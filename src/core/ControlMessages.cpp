#include "ControlMessages.h"
#include "Messages.h"
#include "ZereZive.h"

void routeControlMessages()
{
    // The grid passes a style of icon (16, 32, 48, 64) plus buttons (0 OK, 4 Yes and No) and
    // expects 1 for OK, 6 for Yes and 7 for No.
    ZereZive::MessageBoxHook() = [](const QString &text, int style, const QString &title) {
        Msg::Icon icon = Msg::Icon::None;
        switch (style & 0x70) {
        case 16: icon = Msg::Icon::Critical; break;
        case 32: icon = Msg::Icon::Question; break;
        case 48: icon = Msg::Icon::Warning; break;
        case 64: icon = Msg::Icon::Information; break;
        default: break;
        }
        const bool yesNo = (style & 0x0F) == 4;
        const auto b = Msg::box(text, title, icon, yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
        if (!yesNo)
            return 1;
        return b == QMessageBox::Yes ? 6 : 7;
    };
}
