#pragma once

#include "base/DeviceIndex.h"

#include <QByteArray>
#include <QList>

namespace korvane {

// What a window may ask of the window owner. Windows get this instead of the owner itself, so
// a window test can pass a recording navigator instead of logging in. Every request carries
// what it is about.
class Navigator
{
public:
    virtual ~Navigator() = default;

    // A successful login: the login window hides and the main window opens.
    virtual void showMainWindow() = 0;
    // Back to the login window, closing the windows opened after login.
    virtual void switchAccount() = 0;
    virtual void openRegisterWindow() = 0;
    virtual void openAccountWindow(bool nicknameMode) = 0;
    virtual void openServerSettingsWindow() = 0;
    // Opens `device`'s archive in the archive window.
    virtual void browseDevice(const DeviceEntry& device) = 0;
    // Makes the QR labels of `devices`, in this order.
    virtual void makeLabels(const QList<DeviceEntry>& devices) = 0;
    // Opens the plan editor for `device`, whose plan is kept under `deviceText` (the device's
    // caption in the list: its number or its name).
    virtual void openPlanWindow(const DeviceEntry& device, const QByteArray& deviceText) = 0;
    // Hands the file a second start stored to the share hand-off.
    virtual void handOffSharedFile() = 0;
    // Ends the program.
    virtual void exitProgram() = 0;
};

} // namespace korvane
