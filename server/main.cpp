// korvane-server: the reference server, and the admin commands that set up its database.
#include "Server.h"
#include "UnixSignals.h"
#include "admin/AdminCommands.h"
#include "admin/CommandLine.h"
#include "admin/DatabaseCopy.h"
#include "admin/DemoSeed.h"
#include "admin/OptionsReload.h"
#include "core/JournalLog.h"
#include "core/OpenFileShare.h"
#include "core/ServerLog.h"
#include "net/EpollEventDispatcher.h"
#include "store/Database.h"
#include "text/Gbk.h"
#include "web/WebServer.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace korvane::server;

namespace {

// SIGHUP: the command line and its configuration file are read again; what may change while
// sessions are open is applied, a bad file changes nothing.
void reload(const QStringList& arguments, ServerOptions& options)
{
    const CommandLine fresh = ParseCommandLine(arguments);
    if (!fresh.ok) {
        qCWarning(lcServer).noquote() << "configuration not reloaded:" << fresh.error;
        return;
    }
    const QStringList needRestart = ApplyReloadableOptions(options, fresh.options);
    if (!needRestart.isEmpty())
        qCWarning(lcServer).noquote() << "changed, but applied only after a restart:"
                                      << needRestart.join(QStringLiteral(", "));
    qCInfo(lcServer) << "reloaded the configuration";
}

int serve(ServerOptions& options, const Database& db, QTextStream& out, QTextStream& err)
{
    // --demo fills an empty database only; one that holds data keeps it as it is.
    if (options.demo) {
        QString error;
        if (DemoSeed::seed(db, &error, PasswordCost::of(options)))
            qCInfo(lcServer) << "made the demo organization";
        else
            qCInfo(lcServer) << "no demo organization:" << error;
    }
    // Before anything opens a connection: the protocol's sessions get their share of the file
    // descriptors first, the web pages at most a fifth.
    OpenFileShare::apply(options, options.web);
    Server server(options, db);
    QString error;
    if (!server.listen(&error)) {
        err << "cannot listen on " << options.host << ':' << options.port << ": " << error << '\n';
        return 1;
    }
    // The label pages, on the same event loop.
    std::unique_ptr<WebServer> web;
    if (options.web) {
        web = std::make_unique<WebServer>(db, options);
        if (!web->listen(options.webHost, options.webPort, &error)) {
            err << "cannot serve the web pages on " << options.webHost << ':' << options.webPort << ": " << error
                << '\n';
            return 1;
        }
        options.webBoundPort = web->port();
    }
    // Taken before the server says it listens: whoever started it may stop it from then on.
    // The handler runs on the event loop, so a signal that comes before it runs stops it then.
    UnixSignals stopOnSignal([&options](int signal) {
        if (signal == SIGHUP) {
            reload(QCoreApplication::arguments(), options);
            return;
        }
        qCInfo(lcServer) << "stopping on signal" << signal;
        QCoreApplication::quit();
    });
    out << "listening on " << server.address() << ':' << server.port() << '\n';
    if (web)
        out << "web on " << web->address() << ':' << web->port() << '\n';
    out.flush();
    const int code = QCoreApplication::exec();
    qCInfo(lcServer) << "stopped";
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Sessions by the hundred: a turn of the event loop costs what it handles, not a look at
    // every socket (see EpollEventDispatcher).
    if (auto dispatcher = std::make_unique<EpollEventDispatcher>(); dispatcher->isValid())
        QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    // Run by systemd, the log lines carry their priority for the journal.
    LogToJournalWhenThere();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!korvane::gbk::available()) {
        err << "this system cannot convert GBK text\n";
        return 1;
    }
    // Moving an organization to PostgreSQL: two databases, so none of the usual options.
    if (QCoreApplication::arguments().value(1) == QStringLiteral("migrate"))
        return RunMigrateCommand(QCoreApplication::arguments().mid(2), out, err);
    const CommandLine line = ParseCommandLine(QCoreApplication::arguments());
    if (line.printVersion) {
        out << "korvane-server " << korvane::gbk::decode(line.options.version) << '\n';
        return 0;
    }
    if (!line.ok) {
        if (!line.error.isEmpty())
            err << line.error << "\n\n";
        (line.error.isEmpty() ? out : err) << UsageText();
        return line.error.isEmpty() ? 0 : 2;
    }
    QString error;
    const std::unique_ptr<Database> db = Database::open(line.options.databasePath, &error);
    if (!db) {
        err << "cannot open the database " << line.options.databasePath << ": " << error << '\n';
        return 1;
    }
    if (!line.adminWords.isEmpty())
        return RunAdminCommand(*db, line.adminWords, out, err, PasswordCost::of(line.options));
    // The running options: a reload changes some of them in place, and the server reads them there.
    ServerOptions options = line.options;
    return serve(options, *db, out, err);
}
