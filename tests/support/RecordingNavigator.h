#pragma once

// A navigator that records what windows ask for, so a window test needs no window owner.
#include "base/Navigator.h"

#include <QStringList>

class RecordingNavigator : public korvane::Navigator
{
public:
    void showMainWindow() override { asked.append(QStringLiteral("showMainWindow")); }
    void switchAccount() override { asked.append(QStringLiteral("switchAccount")); }
    void openRegisterWindow() override { asked.append(QStringLiteral("openRegisterWindow")); }
    void openAccountWindow(bool nicknameMode) override
    {
        asked.append(nicknameMode ? QStringLiteral("openAccountWindow nickname")
                                  : QStringLiteral("openAccountWindow password"));
    }
    void openServerSettingsWindow() override { asked.append(QStringLiteral("openServerSettingsWindow")); }
    void browseDevice(int itemValue) override { asked.append(QStringLiteral("browseDevice %1").arg(itemValue)); }
    void makeLabels() override { asked.append(QStringLiteral("makeLabels")); }
    void openPlanWindow() override { asked.append(QStringLiteral("openPlanWindow")); }
    void handOffSharedFile() override { asked.append(QStringLiteral("handOffSharedFile")); }
    void exitProgram() override { asked.append(QStringLiteral("exitProgram")); }

    QStringList asked;
};
