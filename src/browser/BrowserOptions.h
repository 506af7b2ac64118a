#pragma once

#include <QObject>

namespace korvane {

class ConfigFile;

// The main window's options that config.ini remembers: the device list showing names instead
// of numbers ("display" / "list"), staying on top ("EFWindow" / "front") and hiding in the tray
// when closed ("EFWindow" / "minimize"). Each is written at the moment it is changed.
class BrowserOptions : public QObject
{
    Q_OBJECT

public:
    explicit BrowserOptions(ConfigFile& config, QObject* parent = nullptr);

    // Read once at start-up: "list" is "y".
    void load();
    bool showDeviceNames() const { return m_showDeviceNames; }
    void setShowDeviceNames(bool on);

    // Read afresh at every call: "front" is "yes".
    bool stayOnTop() const;
    void setStayOnTop(bool on);
    // "minimize" is anything but "no".
    bool minimizeOnClose() const;
    void setMinimizeOnClose(bool on);

signals:
    void showDeviceNamesChanged(bool on);

private:
    ConfigFile& m_config;
    bool m_showDeviceNames = false;
};

} // namespace korvane
