// Showing a label in the file manager on Linux: the freedesktop ShowItems call on the session
// bus, and the folder opened as a document when no file manager answers there. The test runs
// its own session bus with a fake file manager, and catches the fallback with a URL handler, so
// that nothing is really opened.
#include "labels/SystemFolderShower.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvane;

class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }

public:
    QList<QStringList> shown;
};

class OpenedUrls : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

class SystemFolderShowerTest : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    QTemporaryDir m_dir;
    OpenedUrls m_opened;

    QString file(const QString& name) { return QFileInfo(m_dir.filePath(name)).absoluteFilePath(); }

private slots:
    void initTestCase()
    {
        // A session bus of our own, before anything connects to the session bus.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY2(m_bus.waitForStarted(10000), "dbus-daemon cannot start (package dbus-daemon)");
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

    void fileManagerOnTheBusShowsTheFileSelected()
    {
        FakeFileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        SystemFolderShower shower;
        shower.showInFolder(file(QStringLiteral("A-B-1.jpg")));
        QTRY_COMPARE(manager.shown.size(), 1);
        QCOMPARE(manager.shown.first(), QStringList{QUrl::fromLocalFile(file(QStringLiteral("A-B-1.jpg"))).toString()});

        // Without the file manager the folder opens instead. That this is the first folder
        // opened shows that the call above, answered earlier on the same bus, opened none.
        QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        shower.showInFolder(file(QStringLiteral("sub/C-1.jpg")));
        QTRY_COMPARE(m_opened.urls.size(), 1);
        QCOMPARE(m_opened.urls.first(),
                 QUrl::fromLocalFile(QFileInfo(m_dir.filePath(QStringLiteral("sub"))).absoluteFilePath()));
        QCOMPARE(manager.shown.size(), 1);
    }
};

QTEST_MAIN(SystemFolderShowerTest)
#include "SystemFolderShowerTest.moc"
