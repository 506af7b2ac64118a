/*
 * Keeps three main-window options in config.ini and writes each one as soon as it changes; only
 * the device-name choice is cached by load, while the other two are read from the file on every
 * call.
 */
#include "browser/BrowserOptions.h"

#include "base/ConfigFile.h"

namespace korvane {

BrowserOptions::BrowserOptions(ConfigFile& config, QObject* parent) : QObject(parent), m_config(config) {}

void BrowserOptions::load()
{
    m_showDeviceNames = m_config.read(config::kDisplayList) == "y";
}

void BrowserOptions::setShowDeviceNames(bool on)
{
    m_showDeviceNames = on;
    // Off is stored by clearing the value, not by writing a "n"; load treats anything but "y" as
    // off.
    m_config.write(config::kDisplayList, on ? "y" : "");
    emit showDeviceNamesChanged(on);
}

bool BrowserOptions::stayOnTop() const
{
    return m_config.read(config::kStayOnTop) == "yes";
}

void BrowserOptions::setStayOnTop(bool on)
{
    m_config.write(config::kStayOnTop, on ? "yes" : "");
}

bool BrowserOptions::minimizeOnClose() const
{
    return m_config.read(config::kMinimizeOnClose) != "no";
}

void BrowserOptions::setMinimizeOnClose(bool on)
{
    // Off is the only state stored as "no", the one value minimizeOnClose reads as off.
    m_config.write(config::kMinimizeOnClose, on ? "" : "no");
}

} // namespace korvane
