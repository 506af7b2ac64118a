#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>

namespace korvane::server {

class Router;
struct ServerOptions;

// "扩展": the client names the protocol extensions it knows, the server answers with those it
// offers and their values (docs/protocol-extensions.md). It works before a login, since what it
// offers is what the client needs to know of the server before anything else. With
// options.extensions off the code is not installed at all: the server then answers as one that
// never heard of it.
class ExtensionHandler
{
public:
    explicit ExtensionHandler(const ServerOptions& options) : m_options(options) {}
    void install(Router& router);

    // What this server offers of `requested`, name to value.
    QMap<QByteArray, QByteArray> offered(QByteArrayView requested) const;

private:
    const ServerOptions& m_options;
};

} // namespace korvane::server
