/*
 * Handles the admin "device" commands. An import reads a CSV or TSV file through DelimitedFile and
 * turns each row into a DeviceRecord with deviceFromRow. It loads an optional archive file per row
 * with readArchive, then adds or updates devices by number inside one transaction that is
 * committed only after every row has succeeded. The archive verb replaces one device's archive
 * from a file, list prints the devices under nodes, and any other verb is passed on to
 * HistoryCommand.
 */
#include "admin/DeviceImport.h"

#include "admin/AdminCommands.h"
#include "admin/DelimitedFile.h"
#include "admin/HistoryCommands.h"
#include "handlers/ArchiveHandler.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "text/Gbk.h"
#include "wire/ArchiveText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane::server {
namespace {

std::optional<QByteArray> readArchive(const QString& path, QTextStream& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << path << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is refused without being loaded.
    if (file.size() > ArchiveHandler::kMaxArchiveBytes) {
        err << path << " is larger than an archive may be (" << ArchiveHandler::kMaxArchiveBytes << " bytes)\n";
        return std::nullopt;
    }
    return file.readAll();
}

// One row of an import, checked. Returns a reason when it is refused.
QString deviceFromRow(const DelimitedFile& table, const QStringList& row, const OrgStore& org, DeviceRecord* device)
{
    // A column missing from the header yields an empty cell rather than an error; importDevices
    // has already required node, name and number. Cells are trimmed and converted to GBK bytes,
    // the form the stores hold.
    auto cell = [&](const char* name) {
        const int column = table.column(QLatin1String(name));
        return column < 0 ? QByteArray() : gbk::encode(row.value(column).trimmed());
    };
    bool ok = false;
    // The node must parse as an integer and exist in OrgStore. A value such as "abc", or an
    // unknown node, refuses the row and echoes the cell text.
    device->node = QString::fromLatin1(cell("node")).toInt(&ok);
    if (!ok || !org.find(device->node))
        return QStringLiteral("no organization node %1").arg(QString::fromLatin1(cell("node")));
    device->name = cell("name");
    device->number = cell("number");
    device->componentsShown = cell("components_shown");
    device->changesShown = cell("changes_shown");
    device->viewPassword = cell("view_password");
    device->qrPage = cell("qr_page");
    // An empty qr_page falls back to the device number.
    if (device->qrPage.isEmpty())
        device->qrPage = device->number;
    // The limits passed to IsStorableText are 128 bytes for name and qr_page and 64 for number.
    if (!IsStorableText(device->name, 128) || !IsStorableText(device->number, 64)
        || !IsStorableText(device->qrPage, 128))
        return QStringLiteral("name, number and qr_page must be 1 to 128 bytes without tabs or line breaks");
    // The optional fields are checked only when filled in, each against 64 bytes.
    for (const QByteArray* field : {&device->componentsShown, &device->changesShown, &device->viewPassword}) {
        if (!field->isEmpty() && !IsStorableText(*field, 64))
            return QStringLiteral("components_shown, changes_shown and view_password must be short single-line texts");
    }
    return {};
}

int importDevices(const Database& db, const QString& path, QTextStream& out, QTextStream& err)
{
    DelimitedFile table;
    QString error;
    if (!DelimitedFile::read(path, &table, &error)) {
        err << error << '\n';
        return 1;
    }
    for (const char* required : {"node", "name", "number"}) {
        if (table.column(QLatin1String(required)) < 0) {
            err << path << " has no column \"" << required << "\" in its header row\n";
            return 1;
        }
    }
    OrgStore org(db);
    DeviceStore devices(db);
    // Archive paths in the file are resolved against the import file's folder, so relative names
    // work from any working directory.
    const QDir folder = QFileInfo(path).absoluteDir();
    Transaction transaction(db);
    int added = 0;
    int updated = 0;
    // A refused row, an unreadable archive or a failed store call returns 1 before commit(). One
    // bad row therefore commits none of the file's rows.
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        const int line = table.lineNumbers[i];
        DeviceRecord device;
        if (const QString reason = deviceFromRow(table, table.rows[i], org, &device); !reason.isEmpty()) {
            err << path << ':' << line << ": " << reason << "; nothing imported\n";
            return 1;
        }
        std::optional<QByteArray> archive;
        const int archiveColumn = table.column(QStringLiteral("archive"));
        // Without an archive column the index is -1 and value() yields an empty string, so the row
        // simply has no archive.
        if (const QString archivePath = table.rows[i].value(archiveColumn).trimmed();
            archiveColumn >= 0 && !archivePath.isEmpty()) {
            archive = readArchive(folder.absoluteFilePath(archivePath), err);
            if (!archive) {
                err << path << ':' << line << ": nothing imported\n";
                return 1;
            }
        }
        // Devices are matched by number. A match is updated and gets a new archive save only when
        // its row names an archive file; a number with no match is added.
        const std::optional<DeviceRecord> existing = devices.findByNumber(device.number);
        bool done = false;
        if (existing) {
            done = devices.update(device)
                   && (!archive || devices.saveArchive(existing->id, *archive, std::nullopt, "import"));
            ++updated;
        } else {
            // A device without an archive file starts with the standard fields and empty tables.
            const QByteArray content =
                archive ? *archive : WriteArchiveText(StandardArchive(device.name, device.number));
            done = devices.add(device, content).has_value();
            ++added;
        }
        if (!done) {
            err << path << ':' << line << ": cannot store the device; nothing imported\n";
            return 1;
        }
    }
    if (!transaction.commit()) {
        err << "cannot commit the import; nothing imported\n";
        return 1;
    }
    out << "imported " << path << ": " << added << " added, " << updated << " updated\n";
    return 0;
}

} // namespace

int DeviceCommand(const Database& db, const QStringList& w, QTextStream& out, QTextStream& err)
{
    const QString verb = w.value(1);
    // Each verb is recognised only with its exact word count, so "device import" without a path
    // falls through to HistoryCommand.
    if (verb == QStringLiteral("import") && w.size() == 3)
        return importDevices(db, w[2], out, err);
    if (verb == QStringLiteral("archive") && w.size() == 4) {
        DeviceStore devices(db);
        // Device numbers are stored as GBK bytes, so the argument is encoded before the lookup.
        const auto device = devices.findByNumber(gbk::encode(w[2]));
        if (!device) {
            err << "no device with the number " << w[2] << '\n';
            return 1;
        }
        const auto archive = readArchive(w[3], err);
        if (!archive || !devices.saveArchive(device->id, *archive, std::nullopt, "admin")) {
            err << "the archive of " << w[2] << " was not changed\n";
            return 1;
        }
        out << "archive of " << w[2] << " replaced (" << archive->size() << " bytes)\n";
        return 0;
    }
    if (verb == QStringLiteral("list") && (w.size() == 2 || w.size() == 3)) {
        DeviceStore devices(db);
        OrgStore org(db);
        QList<int> nodes;
        // A non-numeric node argument converts to 0. With no argument, the node of each department
        // returned by org.tree() is listed.
        if (w.size() == 3) {
            nodes.append(w[2].toInt());
        } else {
            for (const OrgDepartment& department : org.tree())
                nodes.append(department.node.value);
        }
        for (const int node : nodes) {
            for (const DeviceRecord& d : devices.devicesUnder(node)) {
                out << d.id << '\t' << d.node << '\t' << gbk::decode(d.number) << '\t' << gbk::decode(d.name) << '\n';
            }
        }
        return 0;
    }
    // Unmatched words go on to HistoryCommand, which returns 2 for verbs it does not know either.
    return HistoryCommand(db, w, out, err);
}

} // namespace korvane::server
