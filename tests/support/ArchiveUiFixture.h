#pragma once

// An archive window over a fresh client in a temporary run directory, with a recording sender
// and a device whose cache file is a fixture of tests/data/archive.
#include "ClientFixture.h"
#include "TestText.h"
#include "archive/ArchiveService.h"
#include "archive/CachePath.h"
#include "base/DeviceIndex.h"
#include "base/Session.h"
#include "text/DigestText.h"
#include "text/Gbk.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"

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
        client->session.setCredentials("admin01", "korvane1");
        client->session.logIn(g(u"管理员"), 999999);
        // Device 101 (the fixture's pump) between two others.
        client->session.replaceDeviceIndex(korvane::DeviceIndex::FromReply(
            "100\tx\tN-100\t1\t1\tpw\tp100\r\n101\t" + g(u"离心泵") + "\tLXB-2024-017\t3\t5\t1234\tp101\r\n"
            + "102\ty\tN-102\t2\t2\tpw\tp102\r\n"));
        archives = std::make_unique<korvane::ArchiveService>(client->session, sender, client->run, prompter);
        window = std::make_unique<korvane::ArchiveWindow>(*archives, prompter);
    }
    ~ArchiveUi()
    {
        window.reset();
        archives.reset();
    }

    // Opens device 101 as a digest match does: its index entry and `fixture` as its cache file.
    void openDevice(const char* fixture)
    {
        const QByteArray content = archiveFixture(fixture);
        QFile file(cachePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        window->showArchive({client->session.deviceIndex().entry(1), cachePath(), korvane::DigestText(content)});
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

    // The archive feature over the recording sender: what the window saves is seen there.
    std::unique_ptr<korvane::ArchiveService> archives;
    std::unique_ptr<korvane::ArchiveWindow> window;
};
