/*
 * Each Navigator call appends one line to `asked`, in call order: the method name, then the device
 * ids, the account mode or the decoded device text where the call carries them. A test compares
 * the list with the strings it expects.
 */
#pragma once

// A navigator that records what windows ask for, so a window test needs no window owner.
#include "base/Navigator.h"
#include "text/Gbk.h"

#include <QStringList>

class RecordingNavigator : public korvane::Navigator
{
public:
    void showMainWindow() override { asked.append(QStringLiteral("showMainWindow")); }
    void switchAccount() override { asked.append(QStringLiteral("switchAccount")); }
    void openRegisterWindow() override { asked.append(QStringLiteral("openRegisterWindow")); }
    void openAccountWindow(bool nicknameMode) override
    {
        // True gives "openAccountWindow nickname"; false gives "openAccountWindow password".
        asked.append(nicknameMode ? QStringLiteral("openAccountWindow nickname")
                                  : QStringLiteral("openAccountWindow password"));
    }
    void openServerSettingsWindow() override { asked.append(QStringLiteral("openServerSettingsWindow")); }
    void browseDevice(const korvane::DeviceEntry& device) override
    {
        asked.append(QStringLiteral("browseDevice ") + QString::fromLatin1(device.deviceId()));
    }
    void makeLabels(const QList<korvane::DeviceEntry>& devices) override
    {
        QStringList ids;
        for (const korvane::DeviceEntry& device : devices)
            ids.append(QString::fromLatin1(device.deviceId()));
        // Ids are joined by commas with no spaces: devices 100 and 102 give "makeLabels 100,102".
        // An empty list gives "makeLabels " with its trailing space.
        asked.append(QStringLiteral("makeLabels ") + ids.join(u','));
    }
    void openPlanWindow(const korvane::DeviceEntry& device, const QByteArray& deviceText) override
    {
        // The GBK bytes are decoded so the entry reads as text; for example, device 101 with text
        // "x" gives "openPlanWindow 101 x".
        asked.append(QStringLiteral("openPlanWindow ") + QString::fromLatin1(device.deviceId()) + u' '
                     + korvane::gbk::decode(deviceText));
    }
    void handOffSharedFile() override { asked.append(QStringLiteral("handOffSharedFile")); }
    void exitProgram() override { asked.append(QStringLiteral("exitProgram")); }

    QStringList asked;
};
