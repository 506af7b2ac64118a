#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <functional>

namespace korvane::server {

class Session;

// Who may send a code: anybody, or only a logged-in session.
enum class Access {
    Anyone,
    LoggedIn
};

// The table of codes a client may send, each with its access rule and its handler.
class Router
{
public:
    using Handler = std::function<void(Session&, QByteArrayView payload)>;

    struct Route
    {
        Access access = Access::LoggedIn;
        Handler handler;
    };

    // `code` is the code's GBK bytes (one of korvane::code).
    void add(QByteArrayView code, Access access, Handler handler);

    const Route* find(QByteArrayView code) const;

private:
    QHash<QByteArray, Route> m_routes;
};

} // namespace korvane::server
