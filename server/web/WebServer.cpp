/*
 * Serves the device pages behind the QR labels. One route takes GET and POST under the page
 * prefix, and page() resolves the name, loads the device and its archive, and renders the short
 * view or, after the password gate, the full one. Every HTML reply goes through htmlResponse for
 * its security and cache headers. listen() binds a connection-limited TCP server before the HTTP
 * server takes it over.
 */
#include "web/WebServer.h"

#include "text/Gbk.h"
#include "web/DevicePage.h"
#include "web/GuardedTcpServer.h"
#include "web/PageName.h"
#include "web/WebLog.h"

#include <QHostAddress>
#include <QUrlQuery>

namespace korvane::server {
namespace {

// Form bodies hold one short password; anything much longer is not a form of ours.
constexpr qsizetype kMaxFormBytes = 4096;

QHttpServerResponse htmlResponse(const QByteArray& body, QHttpServerResponse::StatusCode status)
{
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), body, status);
    // Nothing on the page runs or loads from elsewhere; the full view is not kept by caches.
    response.setHeader(QByteArrayLiteral("Content-Security-Policy"),
                       QByteArrayLiteral("default-src 'none'; style-src 'unsafe-inline'; form-action 'self'"));
    response.setHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    response.setHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
    response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return response;
}

QHttpServerResponse message(QHttpServerResponse::StatusCode status, const QString& title, const QString& text)
{
    return htmlResponse(MessagePageHtml(title, text), status);
}

// The password of a form body (application/x-www-form-urlencoded, UTF-8) as GBK bytes, the
// form in which view passwords are stored.
QByteArray formPassword(const QByteArray& body)
{
    // QUrlQuery does not treat '+' as a space, so form encoding is turned into plain percent
    // encoding first; "password=a+b%2B" gives "a b+".
    QByteArray plusAsSpace = body;
    plusAsSpace.replace('+', ' ');
    const QUrlQuery form(QString::fromLatin1(plusAsSpace));
    return gbk::encode(form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded));
}

} // namespace

WebServer::WebServer(const Database& db, const ServerOptions& options, QObject* parent)
    : QObject(parent),
      m_devices(db),
      m_history(db),
      m_gate(options.webPasswordTries, [this] { return m_started.elapsed(); }),
      m_options(options)
{
    // The gate's clock counts from here; the lambda given to the gate reads m_started only during
    // a check, after this start.
    m_started.start();
    m_http.route(QStringLiteral("/up/qr/<arg>"), QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Post,
                 [this](const QUrl&, const QHttpServerRequest& request) { return page(request); });
    m_http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        qCDebug(lcWeb) << request.method() << request.url().path(QUrl::FullyEncoded) << int(response.statusCode());
        return std::move(response);
    });
}

bool WebServer::listen(const QString& host, quint16 port, QString* error)
{
    QHostAddress address;
    if (!address.setAddress(host)) {
        *error = QStringLiteral("not an IP address: %1").arg(host);
        return false;
    }
    // The server is parented to this object; on a bind failure it is deleted at once, so no
    // half-set-up listener stays around. The head time is given in seconds and passed in
    // milliseconds.
    auto* tcp = new GuardedTcpServer(
        {m_options.webMaxConnections, m_options.webMaxPerAddress, m_options.webHeadSeconds * 1000}, this);
    if (!tcp->listen(address, port)) {
        *error = tcp->errorString();
        delete tcp;
        return false;
    }
    m_http.bind(tcp);
    m_address = address.toString();
    // The port is read back from the socket, so a request for port 0 reports the port actually
    // chosen.
    m_port = tcp->serverPort();
    return true;
}

QHttpServerResponse WebServer::page(const QHttpServerRequest& request)
{
    using Status = QHttpServerResponse::StatusCode;
    // The fully encoded path keeps escapes such as "%2F" intact for PageNameOfPath to judge.
    const std::optional<QByteArray> name = PageNameOfPath(request.url().path(QUrl::FullyEncoded));
    if (!name)
        return message(Status::BadRequest, QStringLiteral(u"地址无效"), QStringLiteral(u"页面名称无效。"));
    const QList<DeviceRecord> devices = m_devices.findByQrPage(*name);
    if (devices.isEmpty())
        return message(Status::NotFound, QStringLiteral(u"没有此设备"), QStringLiteral(u"没有找到此设备的页面。"));
    // Should several devices share a page name, the first one returned is served.
    const DeviceRecord& device = devices.first();
    // A device without an archive renders with empty content.
    const QByteArray archive = m_devices.archive(device.id).value_or(ArchiveRecord{}).content;
    // The route admits only GET and POST, so this is a GET: the short view, with no password
    // involved.
    if (request.method() != QHttpServerRequest::Method::Post)
        return htmlResponse(DevicePageHtml(device, archive, false), Status::Ok);

    // This is checked before the gate, so an oversized body is refused without counting as a wrong
    // password.
    if (request.body().size() > kMaxFormBytes)
        return message(Status::PayloadTooLarge, QStringLiteral(u"请求过大"), QStringLiteral(u"请求过大。"));
    // The gate keys on the remote address; a device with an empty view password always yields
    // Wrong.
    switch (m_gate.check(request.remoteAddress().toString(), formPassword(request.body()), device.viewPassword)) {
    case PasswordGate::Verdict::Open:
        return htmlResponse(DevicePageHtml(device, archive, true, PageNotice::None, m_history.lastSave(device.id)),
                            Status::Ok);
    case PasswordGate::Verdict::Wrong:
        qCInfo(lcWeb) << "wrong view password for page" << *name << "from" << request.remoteAddress().toString();
        return htmlResponse(DevicePageHtml(device, archive, false, PageNotice::WrongPassword), Status::Forbidden);
    case PasswordGate::Verdict::Limited:
        qCInfo(lcWeb) << "view password tries limited for" << request.remoteAddress().toString();
        return htmlResponse(DevicePageHtml(device, archive, false, PageNotice::TooManyTries), Status::TooManyRequests);
    }
    // Reached only for a verdict outside the enum's three values.
    return message(Status::InternalServerError, QStringLiteral(u"错误"), QStringLiteral(u"服务器错误。"));
}

} // namespace korvane::server
