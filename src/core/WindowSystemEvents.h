#pragma once
// The window system's word that it gave a window the keyboard, as Qt's window-system interface has it: Qt 6.4 calls
// it the activated window, Qt 6.8 the focus window. One name here for both, for the key handler (TypedKeys.cpp) and
// the tests that speak to the window system as it does. The build takes only those two (src/core/CMakeLists.txt).
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <type_traits>

namespace WindowSystemEvents {

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
using KeyboardGiven = QWindowSystemInterfacePrivate::FocusWindowEvent;
inline constexpr auto kKeyboardGiven = QWindowSystemInterfacePrivate::FocusWindow;
inline QWindow *windowOf(const KeyboardGiven *e) { return e->focused.data(); }
#else
using KeyboardGiven = QWindowSystemInterfacePrivate::ActivatedWindowEvent;
inline constexpr auto kKeyboardGiven = QWindowSystemInterfacePrivate::ActivatedWindow;
inline QWindow *windowOf(const KeyboardGiven *e) { return e->activated.data(); }
#endif

// `e` when it is the word that a window was given the keyboard, or nullptr.
inline KeyboardGiven *keyboardGiven(QWindowSystemInterfacePrivate::WindowSystemEvent *e)
{
    return e && e->type == kKeyboardGiven ? static_cast<KeyboardGiven *>(e) : nullptr;
}

// Says to the program, as the window system does, that `window` has the keyboard. Given at once (SynchronousDelivery),
// the word goes straight to the program, past the handlers of the window system's events in place: so Qt 6.4 gives
// it, where Qt 6.8 hands it to those handlers first (and one that holds such words back would keep it).
template <typename Delivery = QWindowSystemInterface::DefaultDelivery>
void giveKeyboard(QWindow *window, Qt::FocusReason reason = Qt::OtherFocusReason)
{
    if constexpr (std::is_same_v<Delivery, QWindowSystemInterface::SynchronousDelivery>) {
        KeyboardGiven given(window, reason);
        QGuiApplicationPrivate::processWindowSystemEvent(&given);
    } else {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QWindowSystemInterface::handleFocusWindowChanged<Delivery>(window, reason);
#else
        QWindowSystemInterface::handleWindowActivated<Delivery>(window, reason);
#endif
    }
}

} // namespace WindowSystemEvents
