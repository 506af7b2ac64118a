// Labels made by the real client for two demo devices, read back with ZBar, and the pages they
// point to fetched from the real server's web port.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "QrReader.h"
#include "ServerProcess.h"
#include "base/ConfigKeys.h"
#include "labels/LabelMaker.h"
#include "text/TextToInteger.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"

#include <QImage>
#include <QListView>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace korvane;

namespace {

// Outcome of one request made by fetch; status stays 0 when the request got no HTTP answer.
struct HttpReply
{
    int status = 0;
    QByteArray body;
};

// GET, or POST of a form when `form` is given; waits up to ten seconds (status 0 when no answer came).
HttpReply fetch(const QUrl& url, const QByteArray* form = nullptr)
{
    // The reply is deleted before this manager goes out of scope, so no reply outlives the manager
    // that made it.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    QNetworkReply* reply = nullptr;
    if (form) {
        // The content type is set only for a POST, so the server reads the body as form fields
        // such as password=...
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = network.post(request, *form);
    } else {
        reply = network.get(request);
    }
    // qWaitFor runs the event loop so the reply can make progress; after ten seconds it is
    // aborted, and its status attribute then converts to 0.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
        reply->abort();
    // Status and body are read before the reply is deleted on the next line.
    HttpReply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return result;
}

// Counts exact occurrences of class="<rowClass>". For "change", the text class="changes" or
// class="change old" is not counted.
int rowsOf(const QByteArray& page, const char* rowClass)
{
    return int(page.count(QByteArray("class=\"") + rowClass + "\""));
}

// Makes the label of the unit's first device through the device list's menu; the label's path.
QString labelFirstDevice(ClientUi& ui, MainWindow* main)
{
    QStringList saved;
    // The connection lives only as long as this local context, so the lambda that captures the
    // local list is disconnected on return.
    QObject context;
    QObject::connect(&ui.client->labels, &LabelMaker::labelSaved, &context,
                     [&](const QString& path) { saved.append(path); });
    auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
    // Clearing first leaves row 0 as the only selection, so exactly one label is made.
    list->selectionModel()->clearSelection();
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    // The action is triggered without showing the menu.
    main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"生成二维码(&T)"))->trigger();
    // Returns an empty path after 20 seconds without a saved label; callers check for that.
    if (!QTest::qWaitFor([&] { return !saved.isEmpty(); }, 20000))
        return {};
    return saved.value(0);
}

} // namespace

class ClientLabelsE2eTest : public QObject
{
    Q_OBJECT

private slots:
    void labelsOfTwoDemoDevicesLeadToTheirPages()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--web"), QStringLiteral("127.0.0.1:0")}), qPrintable(server.error()));
        QVERIFY(server.webPort() != 0);
        ClientUi ui(server.port(), "[label]\r\nhost=127.0.0.1\r\n");
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        MainWindow* main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);

        // Two devices of the unit: one with a view password, one more.
        const DeviceIndex& index = ui.client->session.deviceIndex();
        // Stops at the first device whose view password is not empty; -1 means none was found.
        int locked = -1;
        for (int i = 0; i < index.size() && locked < 0; ++i)
            if (!index.field(i, DeviceField::ViewPassword).isEmpty())
                locked = i;
        QVERIFY(locked >= 0);
        // Picks a second device different from the locked one: row 1 when the locked one is row 0,
        // otherwise row 0.
        const int other = locked == 0 ? 1 : 0;
        QStringList saved;
        connect(&ui.client->labels, &LabelMaker::labelSaved, this, [&](const QString& path) { saved.append(path); });
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        list->selectionModel()->clearSelection();
        // Both rows are selected together, so a single menu command labels two devices.
        for (int row : {locked, other})
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"生成二维码(&T)"))->trigger();
        // Waits up to 20 seconds for one labelSaved per selected device.
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 20000);
        // Only one folder is shown, the folder of the last label saved.
        QCOMPARE(ui.folders.shown, QStringList{saved.last()});

        // Visits the two devices in row order, whichever of them is locked.
        for (const int entry : {std::min(locked, other), std::max(locked, other)}) {
            const QByteArray number = index.field(entry, DeviceField::Number).toByteArray();
            // Each label file is named after the device's number, under lib/qr.
            const QString path = ui.filePath(QStringLiteral("lib/qr/%1.jpg").arg(QString::fromLatin1(number)));
            QVERIFY2(saved.contains(path), qPrintable(path));
            const std::optional<QByteArray> address = ReadQrCode(path);
            QVERIFY2(address, qPrintable(path));
            const QByteArray page = index.field(entry, DeviceField::QrPage).toByteArray();
            // The encoded address is built from the configured host, port 8888 and the device's
            // QrPage field.
            QCOMPARE(*address, "http://127.0.0.1:8888/up/qr/" + page + ".html");
            // With KORVANE_SHOT_DIR set, the README's picture of a label (the first demo device's).
            if (const QString shots = qEnvironmentVariable("KORVANE_SHOT_DIR"); !shots.isEmpty() && entry == 0)
                QVERIFY(QImage(path).save(shots + QStringLiteral("/label.png")));

            // The address's path on the server's web port (the test server does not own 8888).
            QUrl url(QString::fromLatin1(*address));
            // Only the port changes, so the path the label encodes is fetched as it stands.
            url.setPort(server.webPort());
            const HttpReply shown = fetch(url);
            QCOMPARE(shown.status, 200);
            QVERIFY(shown.body.contains(number));
            // The page shows at least one component row, and no more than the device's
            // ComponentsShown value; the same cap holds for change rows and ChangesShown.
            const int componentsShown = TextToInteger(index.field(entry, DeviceField::ComponentsShown));
            QVERIFY(rowsOf(shown.body, "component") > 0);
            QVERIFY(rowsOf(shown.body, "component") <= componentsShown);
            QVERIFY(rowsOf(shown.body, "change") <= TextToInteger(index.field(entry, DeviceField::ChangesShown)));

            const QByteArray password = index.field(entry, DeviceField::ViewPassword).toByteArray();
            // A device without a view password gets its page with no password form.
            if (entry != locked) {
                QVERIFY(!shown.body.contains("<form"));
                continue;
            }
            QVERIFY(shown.body.contains("<form method=\"post\">"));
            // Appending "0" makes the password differ from the right one, for example "abc"
            // becomes "abc0".
            const QByteArray wrong = "password=" + password + "0";
            QCOMPARE(fetch(url, &wrong).status, 403);
            const QByteArray right = "password=" + password;
            const HttpReply full = fetch(url, &right);
            QCOMPARE(full.status, 200);
            QVERIFY(full.body.contains(number));
            QVERIFY(!full.body.contains("<form"));
            // Once unlocked, the page has at least as many component and change rows as the page
            // shown before the password.
            QVERIFY(rowsOf(full.body, "component") >= rowsOf(shown.body, "component"));
            QVERIFY(rowsOf(full.body, "change") >= rowsOf(shown.body, "change"));
        }
    }

    // A client without a label address of its own says so once; a server that offers the site of
    // its pages is asked whether to use it, and the answer is kept in config.ini.
    void aClientWithoutALabelAddressSaysSoOnce_data()
    {
        // offered is whether the server offers its own web site for labels; answer is the scripted
        // reply to the single box.
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("answer");
        QTest::newRow("offered and taken") << true << int(box::kAnswerYes);
        QTest::newRow("offered and declined") << true << int(box::kAnswerNo);
        QTest::newRow("a server without extensions") << false << int(box::kAnswerOk);
    }
    void aClientWithoutALabelAddressSaysSoOnce()
    {
        QFETCH(bool, offered);
        QFETCH(int, answer);
        e2e::ServerProcess server;
        QStringList options{QStringLiteral("--web"), QStringLiteral("127.0.0.1:0")};
        // With extensions off, the server offers no site, and the box only informs with an OK
        // button.
        if (!offered)
            options << QStringLiteral("--extensions") << QStringLiteral("no");
        QVERIFY2(server.start(options), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        MainWindow* main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);
        const QByteArray page = ui.client->session.deviceIndex().field(0, DeviceField::QrPage).toByteArray();
        const QByteArray site = "127.0.0.1:" + QByteArray::number(server.webPort());

        ui.prompter.clear();
        // The scripted answer is given to the next box the client shows.
        ui.prompter.script({answer});
        const QString path = labelFirstDevice(ui, main);
        QVERIFY(!path.isEmpty());
        QCOMPARE(ui.prompter.shown().size(), 1);
        const ScriptedPrompter::Shown told = ui.prompter.shown().first();
        QVERIFY2(told.text.contains(QStringLiteral("labels.korvane.example:8888")), qPrintable(told.text));
        QCOMPARE(told.text.contains(QString::fromLatin1(site)), offered);
        // The low four bits of the flags hold the button set: yes/no when a site was offered, OK
        // otherwise.
        QCOMPARE(told.flags & 0xF, offered ? box::kYesNo : box::kOk);

        const bool taken = answer == box::kAnswerYes;
        // config keeps the site only when it was taken; a declined offer and a server without
        // extensions both leave the key empty.
        QCOMPARE(ui.client->config.read(config::kLabelHost), taken ? site : QByteArray());
        const std::optional<QByteArray> address = ReadQrCode(path);
        QVERIFY(address);
        // Without a taken site, labels fall back to labels.korvane.example:8888.
        const QByteArray expected = "http://" + (taken ? site : QByteArray("labels.korvane.example:8888"));
        QCOMPARE(*address, expected + "/up/qr/" + page + ".html");
        // Only a taken site points at the test server, so only then can the page be fetched.
        if (taken)
            QCOMPARE(fetch(QUrl(QString::fromLatin1(*address))).status, 200);

        // Once: the next run asks nothing and points where the first did.
        ui.prompter.clear();
        // The second label is written to the same path and shows no box, which proves the answer
        // was kept.
        QVERIFY(!labelFirstDevice(ui, main).isEmpty());
        QVERIFY(ui.prompter.shown().isEmpty());
        // The relabelled file decodes to the same address as the first one.
        QCOMPARE(ReadQrCode(path), address);
    }
};

QTEST_MAIN(ClientLabelsE2eTest)
#include "ClientLabelsE2eTest.moc"
