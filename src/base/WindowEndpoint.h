#pragma once

#include <QByteArray>
#include <QObject>

class QLocalServer;

namespace korvane {

// A local endpoint that stands for one window of the running instance, so that a second start
// can tell whether that window is alive and ask it to come to the front or take a text. Its
// token is a positive number stored in config.ini; the endpoint lives as long as the object.
// Only the same user may connect.
class WindowEndpoint : public QObject
{
    Q_OBJECT

public:
    explicit WindowEndpoint(QObject* parent = nullptr);
    ~WindowEndpoint() override;

    int token() const { return m_token; }

    // Whether the window behind `token` is alive. 0 and stale tokens are not.
    static bool isLive(int token);
    // Asks the window behind `token` to come to the front; true when it acknowledged.
    static bool requestRaise(int token);
    // Hands `text` to the window behind `token`; true when it acknowledged, which it does once
    // its textReceived handlers have returned.
    static bool sendText(int token, const QByteArray& text);

signals:
    void raiseRequested();
    void textReceived(const QByteArray& text);

private:
    void onConnection();

    QLocalServer* m_server = nullptr;
    int m_token = 0;
};

} // namespace korvane
