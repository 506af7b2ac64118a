// Whatever a server sends, the client neither crashes nor corrupts its state: every code the
// client handles is fed empty, random, oversized and separator-laden payloads while the main
// window, the archive editor and the plan editor are open. Run under the sanitizers, a memory error fails it.
#include "ClientUiFixture.h"
#include "base/Prompter.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/browser/MainWindow.h"
#include "ui/plans/PlanWindow.h"
#include "wire/PackedBlock.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace korvane;

class HostileServerTest : public QObject
{
    Q_OBJECT

    static QList<QByteArray> payloads()
    {
        QRandomGenerator rng(20116);
        QList<QByteArray> out = {QByteArray(),
                                 QByteArray(1, '\0'),
                                 "6",
                                 "64",
                                 "\r\n",
                                 "\t\t\t\t\t\t\t",
                                 "[&0&][&0&][&0&]",
                                 "[#1#][#0#][#2#]",
                                 QByteArray("\xFF\xFE\x81", 3),
                                 QByteArray(70000, '\t'),
                                 "a\r\nb\r\nc\r\nd",
                                 "x\r\n" + g(u"昵称") + "\r\n-5"};
        for (int i = 0; i < 12; ++i) {
            QByteArray random(rng.bounded(1, 3000), Qt::Uninitialized);
            for (char& c : random)
                c = char(rng.bounded(256));
            out.append(random);
        }
        QByteArray tree;
        for (int d = 0; d < 300; ++d)
            tree += g(u"部") + "[#0#]" + QByteArray::number(d) + "[#1#]" + g(u"单位") + "[#0#]-1[#2#][#2#]x[&0&]";
        out.append(tree);
        QByteArray plan;
        for (int i = 0; i < 2000; ++i)
            plan += "[&1&][&1&]" + g(u"待删除") + "[&1&][&1&][&1&]\r\n[&1&]\r\n";
        out.append(plan);
        return out;
    }

private slots:
    void everyCodeSurvivesHostilePayloads()
    {
        ClientUi ui(1);
        QVERIFY(ui.windows->start({}));
        ui.client->session.logIn("nick", 999999);
        ui.windows->showMainWindow();
        // An index and an open editor, so that handlers have state to act on.
        ui.client->dispatcher.dispatch(Pack(g(u"设名") + "101\ta\tN1\t3\t5\tpw\tp\r\n"));
        const DeviceEntry device = ui.client->session.deviceIndex().entry(0);
        ui.windows->browseDevice(device);
        ui.client->dispatcher.dispatch(Pack(g(u"读取") + "d41d8cd98f00b204e9800998ecf8427e"));
        QTRY_VERIFY(ui.windows->archive() && ui.windows->archive()->isVisible());
        ui.windows->openPlanWindow(device, "N1");
        QPointer<QWidget> plan = ui.windows->planWindow();
        QVERIFY(plan);

        // "版本" with another version ends the client by design; it is sent last.
        const QList<const char16_t*> codes = {u"提示", u"登录", u"设名", u"树名", u"改密", u"权限", u"更新", u"传送",
                                              u"更完", u"更错", u"读取", u"文备", u"文传", u"文完", u"上传", u"计取",
                                              u"计添", u"一传", u"一完", u"企用", u"用一", u"企消", u"设取"};
        const QList<QByteArray> hostile = payloads();
        for (const char16_t* code : codes) {
            for (const QByteArray& payload : hostile) {
                ui.client->dispatcher.dispatch(Pack(g(code) + payload));
                QCoreApplication::processEvents();
            }
        }
        // Not blocks at all, and blocks that lie about their length.
        for (const QByteArray& payload : hostile)
            ui.client->dispatcher.dispatch(payload);
        QByteArray lying = Pack(g(u"提示") + "64hello");
        lying[4] = 1;
        ui.client->dispatcher.dispatch(lying);

        QVERIFY(ui.login);
        QVERIFY(plan);
        QVERIFY(!ui.client->session.ending());
        // Cancel: OK would open the update window and wait in it for a download.
        ui.prompter.script({korvane::box::kAnswerCancel});
        ui.client->dispatcher.dispatch(Pack(g(u"版本") + "v0.0-hostile"));
        QTRY_VERIFY(ui.client->session.ending());
    }
};

QTEST_MAIN(HostileServerTest)
#include "HostileServerTest.moc"
