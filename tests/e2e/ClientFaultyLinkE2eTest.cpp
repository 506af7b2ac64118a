// The real client with its windows against the real server through a poor network (FaultyLink):
// the stream is cut at random places, blocks are joined and delayed. Logging in, browsing, an
// archive download, an edit and save, and a share upload all work, and what the server stores
// is byte for byte what the client meant. A connection cut at a chosen byte, in the middle of
// a download or of an upload, brings the client back to its login window and a reconnect,
// with every file whole; a share upload cut off so starts over after the login, in the share
// window that stayed open.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "FaultyLink.h"
#include "Flows.h"
#include "ServerProcess.h"
#include "StoredData.h"
#include "TestClient.h"
#include "archive/UnsentEdits.h"
#include "text/DigestText.h"
#include "text/SplitText.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/sharing/ShareWindow.h"
#include "widgets/PartStatusBar.h"
#include "wire/ArchiveText.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

using namespace korvane;
using e2e::FaultyLink;

class ClientFaultyLinkE2eTest : public QObject
{
    Q_OBJECT

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static ArchiveGridModel* record(ArchiveWindow* window)
    {
        auto* view = window->findChild<ArchiveGridView*>(QStringLiteral(u"高表1"));
        return view ? view->gridModel() : nullptr;
    }
    static QByteArray servedArchive(quint16 port, const DeviceEntry& device)
    {
        return e2e::ServedArchive(port, device.deviceId().toLongLong(), device.deviceNumber());
    }
    // The bytes that go towards the client when the server answers a download of `content`.
    static qint64 downloadWireSize(const QByteArray& content)
    {
        const QByteArray digest = DigestText(content);
        return Pack(code::kRead.toByteArray() + digest).size()
               + Pack(code::kFileBegin.toByteArray() + QByteArray::number(content.size())).size()
               + Pack(code::kFilePiece.toByteArray() + content).size()
               + Pack(code::kFileDone.toByteArray() + digest).size();
    }
    // The messages with `code` that went towards the server so far, over every connection.
    static int sentToServer(const FaultyLink& link, QByteArrayView code)
    {
        int count = 0;
        for (const FaultyLink::Traffic& connection : link.traffic()) {
            for (const Message& message : e2e::MessagesOf(connection.toServer))
                count += message.code == code ? 1 : 0;
        }
        return count;
    }
    // The bytes of every upload message that went towards the server so far.
    static qint64 uploadWireSize(const FaultyLink& link)
    {
        qint64 total = 0;
        for (const FaultyLink::Traffic& connection : link.traffic()) {
            for (const Message& message : e2e::MessagesOf(connection.toServer)) {
                if (message.code == code::kUploadBegin || message.code == code::kUploadPiece
                    || message.code == code::kUploadDone)
                    total += Pack(message.bytes()).size();
            }
        }
        return total;
    }
    static bool noticeShown(const ClientUi& ui, const QString& text)
    {
        for (const auto& shown : ui.prompter.shown()) {
            if (shown.text == text)
                return true;
        }
        return false;
    }
    // Opens the first device of the demo unit in the archive editor.
    static ArchiveWindow* openFirstDevice(ClientUi& ui, MainWindow* main)
    {
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"浏览(&O)"))->trigger();
        if (!QTest::qWaitFor([&] { return ui.windows->archive() && ui.windows->archive()->isVisible(); }, 20000))
            return nullptr;
        return ui.windows->archive();
    }
    // Sets the person responsible (record row 13) and presses save.
    static void editAndSave(ArchiveWindow* archive, const QString& value)
    {
        QVERIFY(record(archive)->setData(record(archive)->index(13, 1), value));
        QTest::mouseClick(archive->findChild<QPushButton*>(QStringLiteral(u"按钮_保存")), Qt::LeftButton);
    }
    // The link was cut: the client is back at its login window, connects again on its own and
    // logs in again.
    static MainWindow* backAtTheLoginWindowAndIn(ClientUi& ui)
    {
        // The keeper may be connected again before a poll sees it apart: the main window, gone
        // until the next login, shows the loss as well.
        if (!QTest::qWaitFor([&] { return !ui.client->session.connected() || !ui.windows->main(); }, 20000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return !ui.windows->main() && ui.login->isVisible(); }, 20000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return ui.client->session.connected(); }, 30000))
            return nullptr;
        return LogInAndOpenDemoUnit(ui);
    }

private slots:
    void everyFlowArrivesWhole()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        FaultyLink link(server.port());
        ClientUi ui(link.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 20000);

        // Login and browsing: the unit's 24 devices arrive.
        MainWindow* main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);
        QCOMPARE(ui.client->session.deviceIndex().size(), 24);

        // Download: the cache file is what the server holds.
        ArchiveWindow* archive = openFirstDevice(ui, main);
        QVERIFY(archive);
        const DeviceEntry device = ui.windows->archive()->archive().device;
        const QString cachePath = ui.windows->archive()->archive().cachePath;
        QCOMPARE(fileBytes(cachePath), servedArchive(server.port(), device));

        // Edit and save: the chunks that went out are the saved file, and the server keeps it
        // without the three index fields the client appends.
        editAndSave(archive, QStringLiteral(u"经过不稳定网络的修改"));
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(ui, QStringLiteral(u"档案保存成功")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!IsUnsent(cachePath), 10000);
        const QByteArray saved = fileBytes(cachePath);
        QVERIFY(saved.contains(gbk::encode(u"经过不稳定网络的修改")));
        const QList<FaultyLink::Traffic> afterSave = link.traffic();
        QCOMPARE(e2e::PayloadsToServer(afterSave, code::kUploadPiece), saved);
        const QByteArray uploadDone = e2e::PayloadsToServer(afterSave, code::kUploadDone);
        QCOMPARE(SplitText(uploadDone, "[&0&]").value(0).toByteArray(), DigestText(saved));
        QCOMPARE(servedArchive(server.port(), device), TakeScanFields(saved).content);

        // Share upload: the server's row holds the file's bytes.
        QRandomGenerator random(quint32(link.seed()));
        QByteArray shared(48 * 1024 + int(random.bounded(2000)), Qt::Uninitialized);
        for (char& byte : shared)
            byte = char(random.bounded(256));
        QVERIFY(ui.writeFile(QStringLiteral("docs/shared.bin"), shared));
        const QString sharedPath = QDir::toNativeSeparators(ui.filePath(QStringLiteral("docs/shared.bin")));
        QVERIFY(ui.client->config.write(config::kHandedFile, gbk::encode(sharedPath)));
        ui.windows->handOffSharedFile();
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->shareWindow(), 10000);
        auto* fileId = ui.windows->shareWindow()->findChild<QLineEdit*>(QStringLiteral(u"编辑框3"));
        QTRY_VERIFY_WITH_TIMEOUT(fileId->text().size() > 3, 60000);
        QCOMPARE(e2e::PayloadsToServer(link.traffic(), code::kSharePiece), shared);
        e2e::StoredData stored(server.databasePath());
        QVERIFY2(stored.isOpen(), qPrintable(stored.error()));
        QCOMPARE(stored.sharedFile(fileId->text().toLatin1()), std::optional<QByteArray>(shared));
        QCOMPARE(link.drops(), 0);
    }

    void cutInTheMiddleOfADownload()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        FaultyLink link(server.port());
        ClientUi ui(link.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 20000);
        MainWindow* main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);
        ArchiveWindow* archive = openFirstDevice(ui, main);
        QVERIFY(archive);
        const DeviceEntry device = ui.windows->archive()->archive().device;
        const QString cachePath = ui.windows->archive()->archive().cachePath;
        const QByteArray before = fileBytes(cachePath);
        archive->hide();

        // Someone else changes the archive, so the next open downloads it again.
        QByteArray changed = before;
        const qsizetype values = changed.indexOf("\r\n");
        QVERIFY(values > 0);
        changed.insert(values + 2, gbk::encode(u"新")); // the device name on the values line

        {
            e2e::TestClient other(server.port());
            QCOMPARE(other.login("admin01", "korvane1").size(), 3);
            QVERIFY(e2e::UploadArchive(other, "999999", device.deviceId().toLongLong(), device.deviceNumber(),
                                       "admin01", changed));
            QVERIFY(other.waitFor(u"设取").has_value());
        }
        const QByteArray served = servedArchive(server.port(), device);
        QCOMPARE(served, changed);

        // The link passes part of the answers to the download, then is cut.
        const qint64 size = downloadWireSize(served);
        const qint64 cut = QRandomGenerator(quint32(link.seed())).bounded(size);
        qInfo("cut after %lld of the download's %lld bytes", cut, size);
        link.armDrop(FaultyLink::Direction::ToClient, cut);
        ui.windows->browseDevice(device);
        main = backAtTheLoginWindowAndIn(ui);
        QVERIFY(main);
        QCOMPARE(link.drops(), 1);
        QCOMPARE(fileBytes(cachePath), before); // the old file, whole

        // Opened again over the new connection: the new file.
        ui.windows->browseDevice(device);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(cachePath), served, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->archive() && ui.windows->archive()->isVisible(), 10000);
    }

    void cutInTheMiddleOfAnUpload()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        FaultyLink link(server.port());
        ClientUi ui(link.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 20000);
        MainWindow* main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);
        ArchiveWindow* archive = openFirstDevice(ui, main);
        QVERIFY(archive);
        const DeviceEntry device = ui.windows->archive()->archive().device;
        const QString cachePath = ui.windows->archive()->archive().cachePath;

        // A first save, whole, measures how many bytes an upload sends.
        editAndSave(archive, QStringLiteral(u"第一次保存"));
        QTRY_VERIFY_WITH_TIMEOUT(noticeShown(ui, QStringLiteral(u"档案保存成功")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!IsUnsent(cachePath), 10000);
        const qint64 saveSize = uploadWireSize(link);
        QVERIFY(saveSize > 100);
        const QByteArray first = fileBytes(cachePath);
        QCOMPARE(servedArchive(server.port(), device), TakeScanFields(first).content);

        // The second save, of the same length, is cut before its last block is whole.
        const qint64 cut = QRandomGenerator(quint32(link.seed())).bounded(saveSize - 8);
        qInfo("cut after %lld of the save's %lld bytes", cut, saveSize);
        link.armDrop(FaultyLink::Direction::ToServer, cut);
        editAndSave(archive, QStringLiteral(u"第二次保存"));
        const QByteArray second = fileBytes(cachePath);
        QVERIFY(second.contains(gbk::encode(u"第二次保存")));
        main = backAtTheLoginWindowAndIn(ui);
        QVERIFY(main);
        QCOMPARE(link.drops(), 1);
        // The server kept the first save; the client kept the second, marked as not uploaded.
        QCOMPARE(servedArchive(server.port(), device), TakeScanFields(first).content);
        QCOMPARE(fileBytes(cachePath), second);
        QVERIFY(IsUnsent(cachePath));

        // Opened again: the unsent edits are kept aside whole, the cache holds the server's file.
        ui.prompter.clear();
        ui.windows->browseDevice(device);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(cachePath), TakeScanFields(first).content, 20000);
        const QStringList kept = QFileInfo(cachePath).dir().entryList(
            {QString::fromLatin1(device.deviceId()) + QStringLiteral(".unsent-*.h")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(QFileInfo(cachePath).dir().filePath(kept[0])), second);
    }

    void cutInTheMiddleOfAShareUpload()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        FaultyLink link(server.port());
        ClientUi ui(link.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 20000);
        QVERIFY(LogInAndOpenDemoUnit(ui));

        // A file handed over as a second start hands it, cut off a third of the way through.
        // Random bytes: the wire's compression cannot make them smaller than the cut.
        QByteArray content(300 * 1000, Qt::Uninitialized);
        QRandomGenerator(quint32(link.seed())).fillRange(reinterpret_cast<quint32*>(content.data()),
                                                         content.size() / 4);
        QVERIFY(ui.writeFile(QStringLiteral("docs/report.bin"), content));
        const QString path = QDir::toNativeSeparators(ui.filePath(QStringLiteral("docs/report.bin")));
        ui.client->config.write(config::kHandedFile, gbk::encode(path));
        link.armDrop(FaultyLink::Direction::ToServer, content.size() / 3);
        ui.windows->handOffSharedFile();
        QPointer<QWidget> window = ui.windows->shareWindow();
        QVERIFY(window);
        auto* status = window->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"));

        // The share window stays through the loss and says what comes.
        // (The keeper connects again within moments: the main window, gone until the next login,
        // is what shows the loss.)
        QTRY_COMPARE_WITH_TIMEOUT(link.drops(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.windows->main(), 20000);
        QVERIFY(window && window->isVisible());
        QTRY_VERIFY(status->partText(0).endsWith(QStringLiteral(u"连接已断开,重新登录后将重新上传该文件")));

        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 30000);
        QVERIFY(LogInAndOpenDemoUnit(ui));
        QVERIFY(window && window->isVisible());
        auto* fileId = window->findChild<QLineEdit*>(QStringLiteral(u"编辑框3"));
        QTRY_VERIFY_WITH_TIMEOUT(fileId->text().size() > 3, 20000);
        QVERIFY(status->partText(0).endsWith(QStringLiteral(u"文件上传成功,请选择用户进行发送")));
        QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QListWidget*>(QStringLiteral(u"选表1"))->count(), 4, 10000);
        // Announced once on each connection: started over once, not more.
        QCOMPARE(sentToServer(link, code::kShareBegin), 2);
    }
};

QTEST_MAIN(ClientFaultyLinkE2eTest)
#include "ClientFaultyLinkE2eTest.moc"
