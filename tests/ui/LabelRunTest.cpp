// The label run of the real client, from "生成二维码(&T)" in the device list to the files in the
// label folder, against a scripted server that answers each "读取" with the cached file's digest.
#include "ClientUiFixture.h"
#include "QrReader.h"
#include "labels/LabelMaker.h"
#include "text/DigestText.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"

#include <QDir>
#include <QListView>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

namespace {

struct Device
{
    QByteArray id;
    QByteArray number;
    QByteArray page;
    int recordFields = 16;
};

// An archive whose record has `fields` fields: name, number, ..., field 7 the commissioning date,
// field 13 the person responsible.
QByteArray archiveOf(const Device& device)
{
    QList<QByteArray> names;
    QList<QByteArray> values;
    for (int i = 0; i < device.recordFields; ++i) {
        names.append("F" + QByteArray::number(i));
        values.append(i == 0    ? g(u"离心泵")
                      : i == 1  ? device.number
                      : i == 7  ? "2023-9-1"
                      : i == 13 ? g(u"王建国")
                                : "-");
    }
    return names.join('\t') + "\r\n" + values.join('\t') + "\t[&0&]" + g(u"序号\t部件名称") + "[&0&]" + g(u"序号\t日期")
           + "[&0&]";
}

const QByteArray kTree = g(u"生产部[#0#]10000[#1#]一车间[#0#]10001");

} // namespace

class LabelRunTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;
    MainWindow* m_main = nullptr;
    QStringList m_saved;

    QListView* list() { return m_main->findChild<QListView*>(QStringLiteral(u"超表1")); }
    QString labelPath(const QString& name) { return m_ui->filePath(QStringLiteral("lib/qr/") + name); }
    int reads() { return int(m_server->withCode(g(u"读取")).size()); }

    // Logs in, shows the unit with `devices` in the list and writes their cache files.
    void showDevices(const QList<Device>& devices)
    {
        m_main = LogInThroughScriptedServer(*m_ui, *m_server, 999999);
        QVERIFY(m_main);
        QTRY_COMPARE(m_server->withCode(g(u"树名")).size(), 1);
        m_server->reply(g(u"树名"), kTree);
        auto* tree = m_main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        QTRY_VERIFY(!tree->findItems(QStringLiteral(u"一车间"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        tree->setCurrentItem(tree->findItems(QStringLiteral(u"一车间"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QTRY_COMPARE(m_server->withCode(g(u"设名")).size(), 1);
        QByteArray index;
        for (const Device& d : devices) {
            index += d.id + '\t' + g(u"离心泵") + '\t' + d.number + "\t3\t2\tpw\t" + d.page + "\r\n";
            QVERIFY(m_ui->writeFile(QStringLiteral("buffer/%1.h").arg(QString::fromLatin1(d.id)), archiveOf(d)));
        }
        m_server->reply(g(u"设名"), index);
        QTRY_COMPARE(list()->model()->rowCount(), int(devices.size()));
    }

    // Selects the list rows and chooses "生成二维码(&T)".
    void makeLabels(const QList<int>& rows)
    {
        list()->selectionModel()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(list()->model()->index(row, 0), QItemSelectionModel::Select);
        QAction* action = m_main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"生成二维码(&T)"));
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, QPoint(300, 200));
        QTRY_VERIFY(m_main->listPane()->menu()->isVisible());
        QVERIFY(action->isEnabled());
        m_main->listPane()->menu()->hide();
        action->trigger();
    }

    // Answers "读取" as a server whose copy equals the cache does, from the `first` one on until
    // `total` have come, then makes sure (with a marker) that no further one follows.
    void answerReads(int total, int first = 0)
    {
        for (int i = first; i < total; ++i) {
            QTRY_VERIFY(reads() > i);
            const QByteArray id = m_server->withCode(g(u"读取"))[i].payload.split('[').first();
            m_server->reply(g(u"读取"),
                            DigestText(m_ui->readFile(QStringLiteral("buffer/%1.h").arg(QString::fromLatin1(id)))));
        }
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(reads(), total);
    }

    QStringList labelFiles() { return QDir(m_ui->filePath(QStringLiteral("lib/qr"))).entryList(QDir::Files); }

    // A double click on a list row, as the user makes it.
    void doubleClickRow(int row)
    {
        const QModelIndex index = list()->model()->index(row, 0);
        QTRY_VERIFY(list()->visualRect(index).isValid());
        const QPoint center = list()->visualRect(index).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, center);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port(), "[label]\r\nhost=labels.test\r\n");
        m_saved.clear();
        connect(&m_ui->client->labels, &LabelMaker::labelSaved, this, [this](const QString& p) { m_saved.append(p); });
    }
    void cleanup()
    {
        m_ui.reset();
        m_server.reset();
    }

    void threeDevicesGiveThreeFilesInListOrderAndOneFolderView()
    {
        showDevices({{"101", "N-101", "p101"}, {"102", "N-102", "p102"}, {"103", "N-103", "p103"}});
        makeLabels({2, 0, 1});
        answerReads(3);
        QTRY_COMPARE(m_saved.size(), 3);
        QCOMPARE(m_saved, (QStringList{labelPath(QStringLiteral("N-101.jpg")), labelPath(QStringLiteral("N-102.jpg")),
                                       labelPath(QStringLiteral("N-103.jpg"))}));
        QCOMPARE(labelFiles().size(), 3);
        for (const QString& number : {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}) {
            const QString path = labelPath(QStringLiteral("N-%1.jpg").arg(number));
            QCOMPARE(QImage(path).size(), QSize(600, 420));
            QCOMPARE(ReadQrCode(path),
                     std::optional<QByteArray>("http://labels.test:8888/up/qr/p" + number.toLatin1() + ".html"));
        }
        // The file manager shows the last label once for the whole run.
        QCOMPARE(m_ui->folders.shown, QStringList{labelPath(QStringLiteral("N-103.jpg"))});
        QTRY_VERIFY(!m_ui->client->labels.running());
        QVERIFY(list()->isEnabled());
        // Labels are made from the cached files: no archive window is built for them.
        QVERIFY(!m_ui->windows->archive());
    }

    // A run that stops half way leaves nothing behind: the next double click opens the device
    // that was clicked, not one the run did not get to.
    void runEndsAtARecordOf13FieldsAndTheNextBrowseIsTheChosenDevice()
    {
        showDevices({{"101", "N-101", "p101"}, {"102", "N-102", "p102", 13}, {"103", "N-103", "p103"}});
        makeLabels({0, 1, 2});
        answerReads(2); // 103 is never asked for
        QCOMPARE(labelFiles(), QStringList{QStringLiteral("N-101.jpg")});
        QCOMPARE(m_ui->folders.shown, QStringList{labelPath(QStringLiteral("N-101.jpg"))});
        QVERIFY(m_ui->prompter.shown().isEmpty());
        QTRY_VERIFY(list()->isEnabled());

        doubleClickRow(0);
        QTRY_COMPARE(reads(), 3);
        QVERIFY(m_server->withCode(g(u"读取")).last().payload.startsWith("101[&0&]N-101[&0&]"));
    }

    // The server refuses a device of the run (a stop notice instead of its digest): the run
    // ends there, the list is usable again, and a browse opens the device chosen.
    void aRefusedFetchEndsTheRunAndTheListIsUsableAgain()
    {
        showDevices({{"101", "N-101", "p101"}, {"102", "N-102", "p102"}, {"103", "N-103", "p103"}});
        makeLabels({0, 1, 2});
        QTRY_COMPARE(reads(), 1);
        m_server->reply(g(u"读取"), DigestText(m_ui->readFile(QStringLiteral("buffer/101.h"))));
        QTRY_COMPARE(reads(), 2); // 102 is asked for next, and refused
        m_server->reply(g(u"提示"), "16" + g(u"设备不存在,请刷新设备列表"));
        QTRY_VERIFY(!m_ui->client->labels.running());
        QVERIFY(list()->isEnabled());
        QTRY_COMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(labelFiles(), QStringList{QStringLiteral("N-101.jpg")});

        doubleClickRow(2);
        QTRY_COMPARE(reads(), 3);
        QVERIFY(m_server->withCode(g(u"读取")).last().payload.startsWith("103[&0&]N-103[&0&]"));
    }

    void sameDeviceTwiceReplacesItsFile()
    {
        showDevices({{"101", "N-101", "p101"}});
        makeLabels({0});
        answerReads(1);
        QTRY_COMPARE(m_saved.size(), 1);
        QVERIFY(m_ui->writeFile(QStringLiteral("lib/qr/N-101.jpg"), "not a picture"));
        makeLabels({0});
        answerReads(2, 1);
        QTRY_COMPARE(m_saved.size(), 2);
        QCOMPARE(labelFiles(), QStringList{QStringLiteral("N-101.jpg")});
        QVERIFY(m_ui->readFile(QStringLiteral("lib/qr/N-101.jpg")).startsWith("\xff\xd8\xff"));
        // One view per run: a single label is shown each time.
        QCOMPARE(m_ui->folders.shown.size(), 2);
    }

    void deviceNumbersBecomeSafeFileNames_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("slash and star") << QByteArray("A/B*1") << QStringLiteral("A-B-1.jpg");
        QTest::newRow("colon") << QByteArray("C:1") << QStringLiteral("C-1.jpg");
        QTest::newRow("Windows' other characters") << QByteArray("D\"|<>?\\1") << QStringLiteral("D------1.jpg");
        QTest::newRow("leading dots") << QByteArray("..") << QStringLiteral("-.jpg");
        QTest::newRow("reserved device name") << QByteArray("NUL") << QStringLiteral("_NUL.jpg");
        QTest::newRow("Chinese") << g(u"泵-1") << QStringLiteral(u"泵-1.jpg");
    }
    void deviceNumbersBecomeSafeFileNames()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, file);
        showDevices({{"101", number, "p101"}});
        makeLabels({0});
        answerReads(1);
        QTRY_COMPARE(m_saved.size(), 1);
        QCOMPARE(labelFiles(), QStringList{file});
        QVERIFY(m_ui->readFile(QStringLiteral("lib/qr/") + file).startsWith("\xff\xd8\xff"));
    }

    void aLabelThatCannotBeWrittenIsToldOnceAndStopsTheRun()
    {
        showDevices({{"101", "N-101", "p101"}, {"102", "N-102", "p102"}});
        // The label folder is a file: nothing can be written into it.
        QVERIFY(QDir(m_ui->filePath(QStringLiteral("lib/qr"))).removeRecursively());
        QVERIFY(m_ui->writeFile(QStringLiteral("lib/qr"), "a file"));
        makeLabels({0, 1});
        answerReads(1);
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QVERIFY(m_ui->prompter.shown().first().text.startsWith(QStringLiteral(u"二维码标签未能保存：")));
        QVERIFY(!m_ui->client->labels.running());
        QVERIFY(m_ui->folders.shown.isEmpty());
        QVERIFY(list()->isEnabled());
    }
};

QTEST_MAIN(LabelRunTest)
#include "LabelRunTest.moc"
