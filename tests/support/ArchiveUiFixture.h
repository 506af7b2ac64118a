#pragma once

// An archive window over a fresh client in a temporary run directory, with a recording sender
// and a device whose cache file is a fixture of tests/data/archive.
#include "ClientFixture.h"
#include "TestText.h"
#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ArchiveGridView.h"
#include "archive/ui/ArchiveWindow.h"
#include "base/DeviceIndex.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

inline QByteArray archiveFixture(const char* name)
{
    return readFixture(QStringLiteral("archive/") + QString::fromLatin1(name));
}

// Types `text` into the grid's cursor cell as a user does: the first key opens the cell's
// editor, which then has the focus and receives the rest.
inline void typeIntoCell(korvane::ArchiveGridView* grid, const QString& text)
{
    if (text.isEmpty())
        return;
    QTest::keyClicks(grid, text.left(1));
    if (QWidget* editor = grid->indexWidget(grid->currentIndex()))
        QTest::keyClicks(editor, text.mid(1));
}

struct ArchiveUi : ClientFixture
{
    ArchiveUi()
    {
        QDir(dir.path()).mkpath(QStringLiteral("buffer"));
        client->records.user.userName = "admin01";
        client->records.user.permissionLevel = 999999;
        // Device 101 (the fixture's pump) between two others.
        client->records.deviceIndex = korvane::DeviceIndex::FromReply(
            "100\tx\tN-100\t1\t1\tpw\tp100\r\n101\t" + g(u"离心泵") + "\tLXB-2024-017\t3\t5\t1234\tp101\r\n"
            + "102\ty\tN-102\t2\t2\tpw\tp102\r\n");
        window = std::make_unique<korvane::ArchiveWindow>(*client, sender);
    }
    ~ArchiveUi() { window.reset(); }

    // Opens device 101 as a digest match does: its index entry becomes the transfer's device,
    // `fixture` its cache file.
    void openDevice(const char* fixture)
    {
        korvane::TransferState& transfer = client->records.transfer;
        transfer.device = client->records.deviceIndex.entry(1);
        transfer.cachePath = cachePath();
        QFile file(transfer.cachePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archiveFixture(fixture));
        file.close();
        window->showDevice();
    }

    QString cachePath() const { return dir.filePath(QStringLiteral("buffer/101.h")); }

    template <typename W>
    W* find(const QString& name) const
    {
        return window->findChild<W*>(name);
    }
    korvane::ArchiveGridView* grid(int n) const
    {
        return find<korvane::ArchiveGridView>(QStringLiteral(u"高表") + QString::number(n));
    }
    korvane::ArchiveGridModel* model(int n) const { return grid(n)->gridModel(); }
    QString cell(int n, int row, int column) const { return model(n)->index(row, column).data().toString(); }

    std::unique_ptr<korvane::ArchiveWindow> window;
};
