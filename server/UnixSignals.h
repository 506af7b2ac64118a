#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace korvane::server {

// Turns SIGINT, SIGTERM and SIGHUP into a call on the event loop's thread (through a self-pipe), so
// the server stops cleanly or reloads its configuration: the signal handler itself only writes
// one byte.
class UnixSignals : public QObject
{
public:
    explicit UnixSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~UnixSignals() override;

private:
    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace korvane::server
