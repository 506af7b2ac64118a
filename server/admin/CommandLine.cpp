/*
 * Turns the program's argument words into server options, plus the words of an admin command,
 * optionally laid over a configuration file. ParseCommandLine runs parse once, which spots
 * --config. When --config is given, ParseCommandLine reads the file through ReadConfigFile, puts
 * the file's words right after the program name, drops the "--config FILE" pair and parses the
 * whole list again. Later words overwrite earlier ones, so the command line beats the file. parse
 * checks each option's value and range as it goes and stops at the first problem, returning a line
 * built by failed().
 */
#include "admin/CommandLine.h"

#include "admin/ConfigFile.h"
#include "text/Gbk.h"

namespace korvane::server {
namespace {

// Every parse error goes through here: ok is false and the reason is kept. --help uses an empty
// reason to stop without a message.
CommandLine failed(const QString& error)
{
    CommandLine line;
    line.ok = false;
    line.error = error;
    return line;
}

// The field of a limit option, or null when `word` is none.
int* limitOption(ServerOptions& o, const QString& word)
{
    // Each option in this table takes an integer from 1 to 1000000, checked in parse.
    // --password-memory-kib has its own range and is matched in parse before this table is
    // consulted.
    const std::pair<QLatin1StringView, int*> limits[] = {
        {QLatin1StringView("--login-idle-seconds"), &o.loginIdleSeconds},
        {QLatin1StringView("--block-seconds"), &o.blockSeconds},
        {QLatin1StringView("--max-per-address"), &o.maxPerAddress},
        {QLatin1StringView("--max-before-login"), &o.maxBeforeLogin},
        {QLatin1StringView("--max-sessions"), &o.maxSessions},
        {QLatin1StringView("--max-plan-items"), &o.maxPlanItems},
        {QLatin1StringView("--max-recipients"), &o.maxRecipients},
        {QLatin1StringView("--max-queued-checks"), &o.maxQueuedChecks},
        {QLatin1StringView("--max-queued-checks-per-address"), &o.maxQueuedChecksPerAddress},
        {QLatin1StringView("--login-failures"), &o.loginFailures},
        {QLatin1StringView("--login-backoff-max-seconds"), &o.loginBackoffMaxSeconds},
        {QLatin1StringView("--max-inflate-before-login-mib"), &o.maxInflateBeforeLoginMib},
        {QLatin1StringView("--max-unsent-mib"), &o.maxUnsentMib},
        {QLatin1StringView("--logged-in-idle-seconds"), &o.loggedInIdleSeconds},
        {QLatin1StringView("--max-sessions-per-account"), &o.maxSessionsPerAccount},
        {QLatin1StringView("--max-level0-sessions"), &o.maxLevel0Sessions},
        {QLatin1StringView("--max-queued-known-checks"), &o.maxQueuedKnownChecks},
        {QLatin1StringView("--max-updates-before-login"), &o.maxUpdatesBeforeLogin},
        {QLatin1StringView("--update-kib-per-second-before-login"), &o.updateKibPerSecondBeforeLogin},
        {QLatin1StringView("--max-plan-items-per-device"), &o.maxPlanItemsPerDevice},
        {QLatin1StringView("--max-reminders-per-minute"), &o.maxRemindersPerMinute},
        {QLatin1StringView("--web-max-connections"), &o.webMaxConnections},
        {QLatin1StringView("--web-max-per-address"), &o.webMaxPerAddress},
        {QLatin1StringView("--web-head-seconds"), &o.webHeadSeconds},
        {QLatin1StringView("--web-password-tries"), &o.webPasswordTries},
        {QLatin1StringView("--password-passes"), &o.passwordPasses},
    };
    for (const auto& [name, field] : limits) {
        if (word == name)
            return field;
    }
    // A null result sends parse on to --clock-file, --config and finally to unknown option.
    return nullptr;
}

} // namespace

QString UsageText()
{
    // The defaults named here are only text. parse never sets a field that is not given, so an
    // omitted option keeps the value of a default-constructed ServerOptions.
    return QStringLiteral(
        "usage:\n"
        "  korvane-server --listen HOST:PORT --db FILE [--demo] [--updates DIR] [--version TEXT]\n"
        "                 [--piece-size N] [--schedule-tick-ms N] [--level-poll-ms N] [--clock-file FILE]\n"
        "                 [--web HOST:PORT] [--web-address HOST:PORT] [--extensions yes|no] [--history-days N]\n"
        "                 [limits]\n"
        "  korvane-server --db FILE COMMAND ...\n"
        "  korvane-server --config FILE [OPTION ...] [COMMAND ...]\n"
        "  korvane-server migrate --from FILE --to postgresql://...   copy a SQLite database into an empty\n"
        "                 PostgreSQL one and verify the copy (rows and digests of every table)\n"
        "  korvane-server --help | --version   this text, or the program's version\n"
        "\n"
        "server options:\n"
        "  --config FILE        read options from FILE first: one \"key = value\" a line, the keys being\n"
        "                       the options below without \"--\" (demo = yes|no); \"#\" starts a comment.\n"
        "                       Options on the command line win. SIGHUP reads FILE again and applies\n"
        "                       version and updates; the other options need a restart\n"
        "  --listen HOST:PORT   address to listen on (default 127.0.0.1:20116; port 0 picks a free one)\n"
        "  --db FILE            the SQLite database (created when missing)\n"
        "  --db postgresql://USER@HOST:PORT/NAME[?host=SOCKET_FOLDER]\n"
        "                       a PostgreSQL database instead, which several servers may share\n"
        "  --demo               make the demo organization when the database is empty\n"
        "  --updates DIR        folder whose newest file is the client update\n"
        "  --version TEXT       version text announced to clients (default v1.2)\n"
        "  --piece-size N       bytes per download piece (default 65536)\n"
        "  --clock-file FILE    for tests: local time read from FILE (yyyy-MM-ddTHH:mm:ss) when plans are due\n"
        "                       and archives are saved\n"
        "  --history-days N     keep every archive version of the last N days, older ones one a month\n"
        "                       (default 90)\n"
        "  --web HOST:PORT      also serve the device pages that QR labels point to (default off; port 0\n"
        "                       picks a free one; the second line says \"web on HOST:PORT\")\n"
        "  --web-address HOST:PORT  the address of those pages as the staff's phones reach them, which\n"
        "                       clients without a label address of their own offer to put into labels\n"
        "                       (default: the --web address, its host left to each client when it is\n"
        "                       0.0.0.0)\n"
        "  --extensions yes|no  answer the clients' question for protocol extensions (default yes; no\n"
        "                       makes the server answer as one that knows none)\n"
        "\n"
        "limits (each keeps one machine from locking out or stalling the others):\n"
        "  --login-idle-seconds N  close a connection not logged in after N seconds without a message\n"
        "                          (default 120)\n"
        "  --block-seconds N       close a connection that began a message and did not complete it within\n"
        "                          N seconds (default 60)\n"
        "  --max-per-address N     connections from one address; more are refused (default 100)\n"
        "  --max-before-login N    connections not logged in; one more closes the oldest of them (default 200).\n"
        "                          Those whose password check is queued are neither counted nor closed\n"
        "  --max-sessions N        open connections in all (default 1000); when full, a new one closes the\n"
        "                          oldest connection not logged in, else the oldest session of an account\n"
        "                          without rights, else it is refused\n"
        "  --max-plan-items N      items in one plan save (default 500)\n"
        "  --max-recipients N      recipient names of one shared message (default 500)\n"
        "  --max-queued-checks N   password checks waiting at once; a login beyond them is refused with\n"
        "                          \"server busy\" (default 256). Checks wait in turns by address\n"
        "  --max-queued-checks-per-address N  the same, for the connections of one address (default 64)\n"
        "  --login-failures N      failed logins of one account, or from one address, before further\n"
        "                          attempts are refused for 1 s, then 2 s, 4 s, ... until one succeeds\n"
        "                          (default 5); an address that logged in to the account before is held\n"
        "                          back only by its own failures\n"
        "  --login-backoff-max-seconds N  the longest of those waits (default 900)\n"
        "  --max-inflate-before-login-mib N  MiB a connection may unpack before it logs in; beyond them\n"
        "                          it is closed (default 4)\n"
        "  --max-unsent-mib N      MiB of replies waiting to be sent, all sessions together; beyond them\n"
        "                          the sessions holding the most are closed (default 256). A session with\n"
        "                          more than 1 MiB waiting is not read until its client reads\n"
        "  --logged-in-idle-seconds N  close a logged-in connection after N seconds without a message\n"
        "                          (default 28800): eight hours, as the client sends nothing while a user reads\n"
        "  --max-sessions-per-account N  sessions logged in as one account; a further login ends the oldest,\n"
        "                          which is told why (default 20)\n"
        "  --max-level0-sessions N sessions of accounts without rights (level 0), all together; a further\n"
        "                          login of such an account is refused (default 100)\n"
        "  --max-queued-known-checks N  password checks of logins from an address that logged in to the\n"
        "                          account before, allowed beyond --max-queued-checks; they go ahead of\n"
        "                          the others (default 64)\n"
        "  --max-updates-before-login N  update downloads at once by connections not logged in; more are\n"
        "                          refused (default 4)\n"
        "  --update-kib-per-second-before-login N  the pace of each of them in KiB a second (default 4096)\n"
        "  --max-plan-items-per-device N  plan items of one device (default 100)\n"
        "  --max-reminders-per-minute N  plan reminders shown to one session in a minute; the others are\n"
        "                          counted in one notice (default 10)\n"
        "  --web-max-connections N open connections of the web pages (default 256); when full, a new one\n"
        "                          closes the oldest one whose request is not complete. The server raises its\n"
        "                          open-file limit to the hard one and gives the web pages at most a fifth of\n"
        "                          it, the protocol's sessions the rest (--max-sessions is lowered, with a\n"
        "                          warning, when the limit leaves less)\n"
        "  --web-max-per-address N the same, from one address (default 16)\n"
        "  --web-head-seconds N    a web request's head (request line and headers) must be complete within\n"
        "                          N seconds of its first byte (default 10)\n"
        "  --web-password-tries N  wrong view passwords from one address within a minute; further tries\n"
        "                          from it wait out the minute (default 5)\n"
        "  --password-memory-kib N Argon2id memory of a password hash in KiB (default 19456, 19 MiB)\n"
        "  --password-passes N     Argon2id passes (default 2). A password stored at another cost is hashed\n"
        "                          again at the next successful login\n"
        "\n"
        "admin commands:\n"
        "  user add NAME PASSWORD NICKNAME [LEVEL [QQ]]   (PASSWORD - reads it from standard input)\n"
        "  user set-level NAME LEVEL\n"
        "  user set-password NAME PASSWORD\n"
        "  user set-nickname NAME NICKNAME\n"
        "  user list\n"
        "  org add-department VALUE NAME\n"
        "  org add-unit DEPARTMENT-VALUE VALUE NAME\n"
        "  org rename VALUE NAME\n"
        "  org remove VALUE\n"
        "  org list\n"
        "  device import FILE      CSV or TSV with a header row: node, name, number and optionally\n"
        "                          components_shown, changes_shown, view_password, qr_page, archive\n"
        "  device archive NUMBER FILE   replace a device's archive with the bytes of FILE\n"
        "  device list [NODE]\n"
        "  device history NUMBER          the versions of a device's archive\n"
        "  device show NUMBER [VERSION]   one version (default the current one) as text\n"
        "  device restore NUMBER VERSION  make a version current again, as a new version\n"
        "  device diff NUMBER V1 V2       what changed from version V1 to version V2\n"
        "  demo                    make the demo organization in an empty database\n"
        "  backup FILE             a consistent copy of the database in FILE (which must not exist),\n"
        "                          also while the server runs\n");
}

namespace {

// One pass over the words. `configAt` receives the index of "--config" (-1 without it).
CommandLine parse(const QStringList& arguments, qsizetype* configAt)
{
    // The options start as a default-constructed ServerOptions and are overwritten word by word,
    // so when an option is given twice the last copy wins.
    CommandLine line;
    // Alone, --version asks for the program's version; with other options it sets the version
    // text announced to clients.
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--version")) {
        line.printVersion = true;
        return line;
    }
    // o refers to the options inside line, so every assignment below lands in the returned result.
    ServerOptions& o = line.options;
    // value moves i onto the option's argument, so the loop resumes after it. At the end of the
    // list it returns nothing and leaves i alone.
    auto value = [&](qsizetype& i) -> std::optional<QString> {
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return arguments[++i];
    };
    // toInt rejects text that is not a whole number, such as "12k". The inclusive range is checked
    // in the same step, so "0" for an option of 1 to 1000000 and "abc" both give nothing.
    auto number = [](const QString& text, int low, int high) -> std::optional<int> {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok && n >= low && n <= high ? std::optional(n) : std::nullopt;
    };
    // Index 0 is the program name and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // From the first word without "--" on, every remaining word belongs to the admin command,
        // including later "--" words. "--db f user add x --demo" gives the admin words user, add,
        // x, --demo and leaves demo off.
        if (!line.adminWords.isEmpty() || !word.startsWith(QStringLiteral("--"))) {
            line.adminWords.append(word);
            continue;
        }
        // --demo is the only option that takes no value word.
        if (word == QStringLiteral("--demo")) {
            o.demo = true;
            continue;
        }
        // --help ends parsing at once with an empty error. ParseCommandLine passes that empty
        // error on without a file prefix.
        if (word == QStringLiteral("--help"))
            return failed({});
        // Every other option takes the next word as its value, whatever it looks like, so "--db
        // --demo" takes "--demo" as the database name.
        const auto text = value(i);
        if (!text)
            return failed(QStringLiteral("%1 needs a value").arg(word));
        if (word == QStringLiteral("--listen") || word == QStringLiteral("--web")) {
            // The last colon splits host from port, so only the part after it must be a number and
            // the host may itself hold colons.
            const qsizetype colon = text->lastIndexOf(u':');
            const auto port = colon < 0 ? std::nullopt : number(text->mid(colon + 1), 0, 65535);
            // A colon at index 0 means an empty host, so ":20116" is rejected, as is a missing or
            // out-of-range port. Port 0 passes here.
            if (colon <= 0 || !port)
                return failed(QStringLiteral("%1 wants HOST:PORT, not %2").arg(word, *text));
            if (word == QStringLiteral("--web")) {
                // Giving --web turns the web pages on as well as setting where they listen.
                o.web = true;
                o.webHost = text->left(colon);
                o.webPort = quint16(*port);
            } else {
                o.host = text->left(colon);
                o.port = quint16(*port);
            }
        } else if (word == QStringLiteral("--db")) {
            o.databasePath = *text;
        } else if (word == QStringLiteral("--updates")) {
            o.updatesDir = *text;
        } else if (word == QStringLiteral("--version")) {
            // The version text is kept as GBK bytes, not as a QString.
            o.version = gbk::encode(*text);
        } else if (word == QStringLiteral("--piece-size")) {
            // A piece must be at least one byte and at most 1 MiB (1048576 bytes).
            const auto n = number(*text, 1, 1024 * 1024);
            if (!n)
                return failed(QStringLiteral("--piece-size wants 1 to 1048576"));
            o.pieceSize = *n;
        } else if (word == QStringLiteral("--schedule-tick-ms")) {
            // --schedule-tick-ms and --level-poll-ms share the same range: 10 ms to one hour
            // (3600000 ms).
            const auto n = number(*text, 10, 3600 * 1000);
            if (!n)
                return failed(QStringLiteral("--schedule-tick-ms wants 10 to 3600000"));
            o.scheduleTickMs = *n;
        } else if (word == QStringLiteral("--level-poll-ms")) {
            const auto n = number(*text, 10, 3600 * 1000);
            if (!n)
                return failed(QStringLiteral("--level-poll-ms wants 10 to 3600000"));
            o.levelPollMs = *n;
        } else if (word == QStringLiteral("--web-address")) {
            const qsizetype colon = text->lastIndexOf(u':');
            // Unlike --listen and --web, port 0 is refused here. The text is also kept whole
            // rather than split into host and port.
            const auto port = colon < 0 ? std::nullopt : number(text->mid(colon + 1), 1, 65535);
            if (colon <= 0 || !port)
                return failed(QStringLiteral("--web-address wants HOST:PORT, not %1").arg(*text));
            o.webPublicAddress = *text;
        } else if (word == QStringLiteral("--extensions")) {
            // Only the exact lowercase words are accepted here, unlike the config file's demo key.
            if (*text == QStringLiteral("yes"))
                o.extensions = true;
            else if (*text == QStringLiteral("no"))
                o.extensions = false;
            else
                return failed(QStringLiteral("--extensions wants yes or no"));
        } else if (word == QStringLiteral("--history-days")) {
            // 36500 days is about a century.
            const auto n = number(*text, 1, 36500);
            if (!n)
                return failed(QStringLiteral("--history-days wants 1 to 36500"));
            o.historyKeepAllDays = *n;
        } else if (word == QStringLiteral("--password-memory-kib")) {
            // libsodium's Argon2id wants at least 8 KiB; more than 4 GiB per login is no bound.
            const auto n = number(*text, 8, 4 * 1024 * 1024);
            if (!n)
                return failed(QStringLiteral("--password-memory-kib wants 8 to 4194304"));
            o.passwordMemoryKib = *n;
        } else if (int* limit = limitOption(o, word)) {
            const auto n = number(*text, 1, 1000000);
            if (!n)
                return failed(QStringLiteral("%1 wants 1 to 1000000").arg(word));
            *limit = *n;
        } else if (word == QStringLiteral("--clock-file")) {
            o.clockFile = *text;
        } else if (word == QStringLiteral("--config") && configAt) {
            line.configPath = *text;
            *configAt = i - 1;
        } else {
            return failed(QStringLiteral("unknown option %1").arg(word));
        }
    }
    // The first pass allows the database to be missing when --config names a file, since the file
    // may supply it. The second pass never sets configPath, so it requires the database from the
    // file or the command line.
    if (o.databasePath.isEmpty() && line.configPath.isEmpty())
        return failed(QStringLiteral("--db FILE is required"));
    return line;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    qsizetype configAt = -1;
    const CommandLine first = parse(arguments, &configAt);
    // Without --config, on an error, or for a bare --version, the single pass is the answer.
    if (!first.ok || first.printVersion || configAt < 0)
        return first;
    // The file's settings come first, so the command line's own options override them.
    QString error;
    // The file's words are not checked here; the second parse checks them by the same rules as the
    // command line's.
    const auto settings = ReadConfigFile(first.configPath, &error);
    if (!settings)
        return failed(error);
    // Worked through: {prog, --config, f.conf, --db, x} has configAt 1. File words {--listen, h:1}
    // give {prog, --listen, h:1, --config, f.conf, --db, x}. --config now sits at 2 + 1 = 3, so
    // removing two words there leaves {prog, --listen, h:1, --db, x}.
    QStringList merged = arguments.mid(0, 1) + *settings + arguments.mid(1);
    merged.remove(settings->size() + configAt, 2); // "--config FILE"
    // Passing no index place makes any remaining "--config" an unknown option.
    CommandLine line = parse(merged, nullptr);
    // A non-empty error is prefixed with the file's path, since it may come from one of the file's
    // words. The empty error of --help stays empty.
    if (!line.ok && !line.error.isEmpty())
        line.error = QStringLiteral("%1: %2").arg(first.configPath, line.error);
    // The second pass never records the path, so it is copied over from the first.
    line.configPath = first.configPath;
    return line;
}

} // namespace korvane::server
