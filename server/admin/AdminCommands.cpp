/*
 * Runs the admin commands. RunAdminCommand picks a handler by the first word, and each handler
 * matches a verb together with an exact word count. When nothing matches, it returns 2 so that the
 * not-a-command line is printed. Texts are turned into GBK with g before checks and storage, and
 * back with u for output. Checks run before any store call, so a refused command writes nothing,
 * and each failed store call becomes exit code 1 with a reason.
 */
#include "admin/AdminCommands.h"

#include "admin/DatabaseBackup.h"
#include "admin/DemoSeed.h"
#include "admin/DeviceImport.h"
#include "handlers/AccountRules.h"
#include "store/Database.h"
#include "store/OrgStore.h"
#include "store/PasswordHash.h"
#include "store/UserStore.h"
#include "text/Gbk.h"
#include "wire/Permissions.h"

#include <QFile>

namespace korvane::server {
namespace {

QByteArray g(const QString& text)
{
    return gbk::encode(text);
}

QString u(QByteArrayView text)
{
    return gbk::decode(text);
}

std::optional<int> level(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Accepts only whole numbers from 0 to 999999. Inputs such as "12a", "-1" and "1000000" give
    // nullopt, which callers report as the level error.
    return ok && n >= 0 && n <= 999999 ? std::optional(n) : std::nullopt;
}

// "-" reads the password from the first line of standard input, so it stays out of the
// process list.
QByteArray passwordArgument(const QString& text)
{
    if (text != QStringLiteral("-"))
        return g(text);
    QTextStream in(stdin);
    // readLine drops the line break. Empty input gives an empty password, which checkPassword then
    // judges.
    return g(in.readLine());
}

int userCommand(const Database& db, const QStringList& w, QTextStream& out, QTextStream& err, PasswordCost cost)
{
    UserStore users(db);
    const QString verb = w.value(1);
    if (verb == QStringLiteral("list") && w.size() == 2) {
        // levels() gives brief records, and find fetches each user's full record for the nickname.
        for (const UserRecord& brief : users.levels()) {
            const auto user = users.find(brief.name);
            out << u(user->name) << '\t' << user->level << '\t' << u(user->nickname) << '\n';
        }
        return 0;
    }
    // Takes five to seven words: user add NAME PASSWORD NICKNAME, then an optional LEVEL (default
    // 0) and an optional QQ. The QQ defaults to empty, because w.value(6) yields an empty string.
    if (verb == QStringLiteral("add") && w.size() >= 5 && w.size() <= 7) {
        const QByteArray name = g(w[2]);
        const QByteArray password = passwordArgument(w[3]);
        const QByteArray nickname = g(w[4]);
        const auto lvl = w.size() > 5 ? level(w[5]) : std::optional(0);
        const QByteArray qq = g(w.value(6));
        // All four texts are checked before the level, so a bad name is reported even when the
        // level is also wrong. The first non-empty reason ends the command.
        for (const QString& reason : {AccountRules::checkUserName(name), AccountRules::checkPassword(password),
                                      AccountRules::checkNickname(nickname), AccountRules::checkQq(qq)}) {
            if (!reason.isEmpty()) {
                err << reason << '\n';
                return 1;
            }
        }
        if (!lvl) {
            err << "the level must be 0 to 999999\n";
            return 1;
        }
        const QByteArray hash = PasswordHash::make(password, cost);
        // An empty hash and a failed add both lead to the same name-taken message and exit code 1.
        if (hash.isEmpty() || !users.add(UserRecord{0, name, hash, nickname, qq, *lvl})) {
            err << "cannot add " << w[2] << ": the name is taken\n";
            return 1;
        }
        out << "added " << w[2] << " at level " << *lvl << '\n';
        return 0;
    }
    // The form is user set-level NAME LEVEL, and the level is checked before the store is touched.
    if (verb == QStringLiteral("set-level") && w.size() == 4) {
        const auto lvl = level(w[3]);
        if (!lvl) {
            err << "the level must be 0 to 999999\n";
            return 1;
        }
        if (!users.setLevel(g(w[2]), *lvl)) {
            err << "no user " << w[2] << '\n';
            return 1;
        }
        out << w[2] << " is now at level " << *lvl << '\n';
        return 0;
    }
    // The form is user set-password NAME PASSWORD, where "-" reads from standard input as it does
    // for add.
    if (verb == QStringLiteral("set-password") && w.size() == 4) {
        const QByteArray password = passwordArgument(w[3]);
        if (const QString reason = AccountRules::checkPassword(password); !reason.isEmpty()) {
            err << reason << '\n';
            return 1;
        }
        const QByteArray hash = PasswordHash::make(password, cost);
        if (hash.isEmpty() || !users.setPasswordHash(g(w[2]), hash)) {
            err << "no user " << w[2] << '\n';
            return 1;
        }
        out << "password of " << w[2] << " changed\n";
        return 0;
    }
    if (verb == QStringLiteral("set-nickname") && w.size() == 4) {
        const QByteArray nickname = g(w[3]);
        if (const QString reason = AccountRules::checkNickname(nickname); !reason.isEmpty()) {
            err << reason << '\n';
            return 1;
        }
        if (!users.setNickname(g(w[2]), nickname)) {
            err << "no user " << w[2] << '\n';
            return 1;
        }
        out << "nickname of " << w[2] << " changed\n";
        return 0;
    }
    // A known verb with the wrong word count also lands here, e.g. "user list extra".
    return 2;
}

std::optional<int> nodeValue(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Accepts only positive integers. The callers return 1 for 0 or a negative value without
    // printing anything.
    return ok && n > 0 ? std::optional(n) : std::nullopt;
}

// Where the permission rule places a node: a department's heads have its value as their level
// and reach the nodes within 999 of it, a unit's staff have the unit's value. A node elsewhere
// (a department of value 500, a unit far from its department) no level but the administrators'
// could reach, so it is refused with the reason.
bool placeableDepartment(int value, QTextStream& err)
{
    // Both conditions must hold, so a value above 990000 is refused even when it is a multiple of
    // kLowestStaffLevel.
    if (value % kLowestStaffLevel == 0 && value <= 990000)
        return true;
    err << "a department's value must be a multiple of 10000 from 10000 to 990000 (its heads' level),"
           " not "
        << value << '\n';
    return false;
}

bool placeableUnit(int department, int value, QTextStream& err)
{
    // Only the form of the department's value is checked here. Whether that department exists is
    // left to org.add, whose failure message names both causes.
    if (department % kLowestStaffLevel != 0) {
        err << department << " is not a department: a department's value is a multiple of 10000\n";
        return false;
    }
    // For department 20000, the values 20001 to 20999 pass, while 20000 itself and 21000 fail.
    if (value > department && value - department <= 999)
        return true;
    err << "a unit's value must be 1 to 999 above its department's (" << department + 1 << " to " << department + 999
        << "), so that the department's heads reach it, not " << value << '\n';
    return false;
}

int orgCommand(const Database& db, const QStringList& w, QTextStream& out, QTextStream& err)
{
    OrgStore org(db);
    const QString verb = w.value(1);
    // Node names are limited to 64 GBK bytes under the rules of IsStorableText.
    auto checkName = [&](const QString& name) {
        if (IsStorableText(g(name), 64))
            return true;
        err << "a node name is 1 to 64 bytes without tabs, line breaks, \"[&\" or \"[#\"\n";
        return false;
    };
    if (verb == QStringLiteral("list") && w.size() == 2) {
        // Prints each department, then its units indented by two spaces.
        for (const OrgDepartment& department : org.tree()) {
            out << department.node.value << '\t' << u(department.node.name) << '\n';
            for (const OrgNode& unit : department.units)
                out << "  " << unit.value << '\t' << u(unit.name) << '\n';
        }
        return 0;
    }
    if (verb == QStringLiteral("add-department") && w.size() == 4) {
        const auto value = nodeValue(w[2]);
        if (!value || !placeableDepartment(*value, err) || !checkName(w[3]))
            return 1;
        // The third field is the parent department: 0 for a department itself, where add-unit
        // passes the department's value.
        if (!org.add(OrgNode{*value, g(w[3]), 0, 0})) {
            err << "cannot add department " << w[2] << ": the value is taken\n";
            return 1;
        }
        out << "added department " << *value << ' ' << w[3] << '\n';
        return 0;
    }
    if (verb == QStringLiteral("add-unit") && w.size() == 5) {
        const auto department = nodeValue(w[2]);
        const auto value = nodeValue(w[3]);
        if (!department || !value || !placeableUnit(*department, *value, err) || !checkName(w[4]))
            return 1;
        if (!org.add(OrgNode{*value, g(w[4]), *department, 0})) {
            err << "cannot add unit " << w[3] << ": the value is taken or " << w[2] << " is not a department\n";
            return 1;
        }
        out << "added unit " << *value << ' ' << w[4] << " under " << *department << '\n';
        return 0;
    }
    if (verb == QStringLiteral("rename") && w.size() == 4) {
        const auto value = nodeValue(w[2]);
        if (!value || !checkName(w[3]))
            return 1;
        // Only the value's form and the new name are checked first, and rename returns false for
        // an unknown value.
        if (!org.rename(*value, g(w[3]))) {
            err << "no node " << w[2] << '\n';
            return 1;
        }
        out << "renamed " << *value << '\n';
        return 0;
    }
    if (verb == QStringLiteral("remove") && w.size() == 3) {
        const auto value = nodeValue(w[2]);
        // One message covers both an unknown node and one that still holds units or devices.
        if (!value || !org.remove(*value)) {
            err << "cannot remove " << w[2] << ": no such node, or it still has units or devices\n";
            return 1;
        }
        out << "removed " << *value << '\n';
        return 0;
    }
    return 2;
}

} // namespace

bool IsStorableText(QByteArrayView text, qsizetype maxBytes)
{
    // Size is counted in bytes, so a double-byte GBK character counts twice toward maxBytes.
    if (text.isEmpty() || text.size() > maxBytes || text.contains("[&") || text.contains("[#"))
        return false;
    for (const char c : text) {
        // GBK lead bytes are 0x81 and above and trail bytes 0x40 and above, so only single-byte
        // control characters are refused here, never parts of Chinese characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

int RunAdminCommand(const Database& db, const QStringList& words, QTextStream& out, QTextStream& err, PasswordCost cost)
{
    const QString noun = words.value(0);
    // A result of 2 means no handler matched, and handlers also return 2 for an unknown verb, so
    // both cases print the same line below.
    int result = 2;
    if (noun == QStringLiteral("user"))
        result = userCommand(db, words, out, err, cost);
    else if (noun == QStringLiteral("org"))
        result = orgCommand(db, words, out, err);
    else if (noun == QStringLiteral("device"))
        result = DeviceCommand(db, words, out, err);
    else if (noun == QStringLiteral("backup") && words.size() == 2) {
        // The backup and demo branches return directly, so their failures never reach the
        // not-a-command line.
        QString error;
        if (!BackUpDatabase(db, words[1], &error)) {
            err << "no backup: " << error << '\n';
            return 1;
        }
        out << "backed up to " << words[1] << '\n';
        return 0;
    } else if (noun == QStringLiteral("demo") && words.size() == 1) {
        QString error;
        if (!DemoSeed::seed(db, &error, cost)) {
            err << error << '\n';
            return 1;
        }
        out << "made the demo organization\n";
        return 0;
    }
    // This prints only for 2, because results 0 and 1 have already printed their own text.
    if (result == 2)
        err << "not a command: " << words.join(u' ') << "\n(korvane-server --help lists the commands)\n";
    return result;
}

} // namespace korvane::server
