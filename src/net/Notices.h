#pragma once

#include <QObject>

namespace korvane {

class Dispatcher;
class Prompter;

// The server's notices ("提示"): each is shown in a message box in front of all windows. A
// notice with a stop icon is how the server refuses a request, so it is announced first to the
// requests that may be waiting for an answer that will now not come.
class Notices : public QObject
{
    Q_OBJECT

public:
    explicit Notices(Prompter& prompter, QObject* parent = nullptr);

    void installRoutes(Dispatcher& dispatcher);

signals:
    // A notice with the stop icon arrived; its box is shown after this returns.
    void refusalArrived();

private:
    Prompter& m_prompter;
};

} // namespace korvane
