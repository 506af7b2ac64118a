// The archive window shows device A with edits, and the user opens device B: the window asks
// before anything of A's is dropped, and whatever the answer, A's edits can only go to A.
#include "ArchiveUiFixture.h"
#include "ClientUiFixture.h"
#include "text/DigestText.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"

#include <QPushButton>
#include <QtTest>

using namespace korvane;

class OpenAnotherDeviceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;

    int sentCount(const char16_t* code) const { return int(m_server->withCode(g(code)).size()); }
    DeviceEntry device(qsizetype entry) const { return m_ui->client->session.deviceIndex().entry(entry); }
    ArchiveGridModel* record() const
    {
        return m_ui->windows->archive()->findChild<ArchiveGridView*>(u"高表1"_qs)->gridModel();
    }

    // Logged in with an index of two devices whose cache files match the server's copies; A (101)
    // is open in the archive window with its person responsible changed.
    void openAWithAnEdit()
    {
        QVERIFY(LogInThroughScriptedServer(*m_ui, *m_server, 999999));
        m_server->reply(g(u"设名"), "101\tA\tN-101\t3\t5\tpw\tp1\r\n102\tB\tN-102\t3\t5\tpw\tp2\r\n");
        QTRY_COMPARE(m_ui->client->session.deviceIndex().size(), 2);
        QVERIFY(m_ui->writeFile(u"buffer/101.h"_qs, archiveFixture("device.h")));
        QVERIFY(m_ui->writeFile(u"buffer/102.h"_qs, archiveFixture("device.h")));
        m_ui->windows->browseDevice(device(0));
        QTRY_COMPARE(sentCount(u"读取"), 1);
        m_server->reply(g(u"读取"), DigestText(archiveFixture("device.h")));
        QTRY_VERIFY(m_ui->windows->archive() && m_ui->windows->archive()->isVisible());
        QVERIFY(record()->setData(record()->index(13, 1), u"A的修改"_qs));
        QVERIFY(m_ui->windows->archive()->archiveModified());
    }

    // Answers the pulls of the upload announced last until its end comes, then confirms it.
    void completeUpload()
    {
        const int ends = sentCount(u"上完");
        for (int i = 0; i < 100 && sentCount(u"上完") == ends; ++i) {
            const int before = sentCount(u"上传") + sentCount(u"上完");
            m_server->reply(g(u"上传"), {});
            QTRY_VERIFY(sentCount(u"上传") + sentCount(u"上完") > before);
        }
        m_server->reply(g(u"设取"), {});
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
    }
    void cleanup()
    {
        m_ui.reset();
        m_server.reset();
    }

    void opening_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("opened");
        QTest::newRow("是: A is saved, then B opens") << int(box::kAnswerYes) << true << true;
        QTest::newRow("否: A's edits are dropped, B opens") << int(box::kAnswerNo) << false << true;
        QTest::newRow("取消: nothing happens") << int(box::kAnswerCancel) << false << false;
    }
    void opening()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(bool, opened);
        openAWithAnEdit();
        m_ui->prompter.script({answer});
        m_ui->windows->browseDevice(device(1));
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, u"保存修改?"_qs);
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kYesNoCancel | box::kQuestion);
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));

        QCOMPARE(sentCount(u"上备"), saved ? 1 : 0);
        if (saved)
            QVERIFY(m_server->withCode(g(u"上备"))[0].payload.contains("[&0&]101[&0&]N-101[&0&]"));
        QCOMPARE(m_ui->readFile(u"buffer/101.h"_qs).contains(g(u"A的修改")), saved);
        QCOMPARE(m_ui->readFile(u"buffer/102.h"_qs), archiveFixture("device.h"));
        QCOMPARE(sentCount(u"读取"), opened ? 2 : 1);
        if (opened)
            QVERIFY(m_server->withCode(g(u"读取")).last().payload.startsWith("102[&0&]N-102[&0&]"));
        // Until B's answer comes the window shows A, and A's edits are there only when kept.
        QCOMPARE(m_ui->windows->archive()->archive().device.deviceId(), QByteArray("101"));
        QCOMPARE(record()->index(13, 1).data().toString() == u"A的修改"_qs, saved || !opened);
        QCOMPARE(m_ui->windows->archive()->archiveModified(), !opened);
    }

    // The window is bound to B once B's answer comes: a save then goes to B.
    void theWindowIsBoundToTheDeviceItShows()
    {
        openAWithAnEdit();
        m_ui->prompter.script({box::kAnswerYes});
        m_ui->windows->browseDevice(device(1));
        QTRY_COMPARE(sentCount(u"读取"), 2);
        completeUpload(); // A's save
        m_server->reply(g(u"读取"), DigestText(archiveFixture("device.h")));
        QTRY_COMPARE(m_ui->windows->archive()->archive().device.deviceId(), QByteArray("102"));
        QVERIFY(record()->setData(record()->index(13, 1), u"B的修改"_qs));
        QTest::mouseClick(m_ui->windows->archive()->findChild<QPushButton*>(u"按钮_保存"_qs), Qt::LeftButton);
        QTRY_COMPARE(sentCount(u"上备"), 2);
        QVERIFY(m_server->withCode(g(u"上备"))[1].payload.contains("[&0&]102[&0&]N-102[&0&]"));
        QVERIFY(m_ui->readFile(u"buffer/102.h"_qs).contains(g(u"B的修改")));
        QVERIFY(!m_ui->readFile(u"buffer/101.h"_qs).contains(g(u"B的修改")));
    }
};

QTEST_MAIN(OpenAnotherDeviceTest)
#include "OpenAnotherDeviceTest.moc"
