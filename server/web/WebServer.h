#pragma once

#include "core/ServerOptions.h"
#include "store/ArchiveHistory.h"
#include "store/DeviceStore.h"
#include "web/PasswordGate.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QObject>
#include <QString>

namespace korvane::server {

class Database;

// The web pages that the devices' QR labels point to, on the server's own event loop:
//   GET  /up/qr/<page>.html   the device's page (record, the first componentsShown component
//                             rows and changesShown change rows)
//   POST /up/qr/<page>.html   with password=... (a form): the full archive for the device's
//                             view password; a wrong one is 403, too many wrong ones 429
// An unknown page is 404, a name that is not a plain name 400, every other path 404.
class WebServer : public QObject
{
public:
    // `options`: the bounds of the web connections and of the view password tries.
    WebServer(const Database& db, const ServerOptions& options, QObject* parent = nullptr);

    // Binds host:port (an IP address; port 0: a free one). Returns false with a reason.
    bool listen(const QString& host, quint16 port, QString* error);
    QString address() const { return m_address; }
    quint16 port() const { return m_port; }

private:
    QHttpServerResponse page(const QHttpServerRequest& request);

    DeviceStore m_devices;
    ArchiveHistory m_history;
    QElapsedTimer m_started; // the password gate's clock
    PasswordGate m_gate;
    const ServerOptions& m_options;
    QHttpServer m_http;
    QString m_address;
    quint16 m_port = 0;
};

} // namespace korvane::server
