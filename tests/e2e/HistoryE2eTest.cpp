// Archive versions in the running server: uploads are kept as versions at the server's time, and
// the background retention at start drops what the rule says.
#include "E2eSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

using namespace korvane::e2e;

namespace {

// The server reads its time from a file the test writes, so versions and retention follow setClock
// rather than the machine's clock.
class History : public DemoServerTest
{
protected:
    // The clock file is given at every server start, including the restart below.
    QStringList extraArguments() const override { return {QStringLiteral("--clock-file"), clockPath()}; }

    QString clockPath() const { return m_clock.filePath(QStringLiteral("clock.txt")); }

    // A failed open ends only this helper, so the test goes on with the previous time.
    void setClock(const char* time) const
    {
        QFile file(clockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(time);
    }

    // The version numbers "device history" lists, with the time of each.
    QList<std::pair<int, QString>> versions() const
    {
        QList<std::pair<int, QString>> rows;
        const auto result =
            server.admin({QStringLiteral("device"), QStringLiteral("history"), QStringLiteral("SB10001-01")});
        // Only lines whose first cell parses as an integer count as versions, so headers and blank
        // lines are skipped.
        for (const QString& line : result.out.split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            bool ok = false;
            const int number = cells.value(0).toInt(&ok);
            if (ok)
                rows.append({number, cells.value(1)});
        }
        return rows;
    }

    QTemporaryDir m_clock;
};

TEST_F(History, UploadsAreVersionsAtTheServersTimeAndOldOnesAreThinnedOut)
{
    auto c = loggedIn("unit01");
    const Download demo = DownloadArchive(*c, 1, "SB10001-01", "unit01");
    ASSERT_TRUE(demo.complete);
    const struct
    {
        const char* clock;
        const char* remark;
    } saves[] = {
        {"2026-01-10T10:00:00", "a"},
        {"2026-01-20T10:00:00", "b"},
        {"2026-02-05T10:00:00", "c"},
    };
    // Each save takes the server time set just before it: two in January and one in February.
    for (const auto& save : saves) {
        setClock(save.clock);
        QByteArray content = demo.content;
        // A new row goes before the last "[&0&]", so every upload differs from the version before
        // it.
        content.insert(content.lastIndexOf("[&0&]"), QByteArray("\r\n99\t2026-1-1\t") + save.remark + "\t \t \t");
        ASSERT_TRUE(UploadArchive(*c, "10001", 1, "SB10001-01", "unit01", content));
        ASSERT_TRUE(c->waitFor(u"设取").has_value());
    }
    QList<std::pair<int, QString>> listed = versions();
    // The demo archive's own version plus the three uploads.
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[1].second, QStringLiteral("2026-01-10 10:00:00"));
    EXPECT_EQ(listed[3].second, QStringLiteral("2026-02-05 10:00:00"));

    // A year on, the server starts again: of January only its newest version stays.
    setClock("2027-01-01T10:00:00");
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    // Retention runs in the background after the start, so the list is polled until its size
    // changes or 20 s pass.
    const QDeadlineTimer deadline(20000);
    while (versions().size() == 4 && !deadline.hasExpired())
        QThread::msleep(100);
    listed = versions();
    QList<int> numbers;
    for (const auto& [number, time] : listed)
        numbers.append(number);
    // Of the January versions 2 and 3, only 3 stays, while versions 1 and 4 remain.
    EXPECT_EQ(numbers, (QList<int>{1, 3, 4}));
}

// The exchanges of docs/protocol-extensions.md as a client sees them on the wire.
TEST_F(History, TheVersionExchangesAnswerAsDocumented)
{
    auto c = loggedIn("unit01");
    // The answer names only the known extension.
    c->send(u"扩展", "history\r\nnot-known");
    EXPECT_EQ(c->payloadOf(u"扩展"), QByteArray("history="));

    const Download demo = DownloadArchive(*c, 1, "SB10001-01", "unit01");
    ASSERT_TRUE(demo.complete);
    setClock("2026-01-10T10:00:00");
    QByteArray saved = demo.content;
    saved.insert(saved.lastIndexOf("[&0&]"), QByteArray("\r\n99\t2026-1-1\tx\t \t \t"));
    ASSERT_TRUE(UploadArchive(*c, "10001", 1, "SB10001-01", "unit01", saved));
    ASSERT_TRUE(c->waitFor(u"设取").has_value());

    c->send(u"历表", "1");
    // The first line carries the device, the status and version 1's row. The second line is
    // version 2.
    const QList<QByteArray> list = c->payloadOf(u"历表").split('\n');
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].startsWith("1[&0&]ok[&0&]1\t")) << list[0].toStdString();
    // Version 2 is dated in January at a whole hour, with the uploader, the uploaded size and 0 in
    // the last field.
    const QRegularExpression line(QStringLiteral("^2\\t2026-01-\\d\\dT\\d\\d:00:00Z\\tunit01\\t%1\\t0$").arg(saved.size()));
    EXPECT_TRUE(line.match(QString::fromLatin1(list[1])).hasMatch()) << list[1].toStdString();

    c->send(u"历取", "1[&0&]1");
    EXPECT_EQ(c->payloadOf(u"历取"), "1[&0&]1[&0&]ok[&0&]" + demo.content);
    c->send(u"历取", "1[&0&]99");
    EXPECT_EQ(c->payloadOf(u"历取"), QByteArray("1[&0&]99[&0&]missing"));

    // The restore adds version 3 with version 1's content, as the next 历取 shows.
    c->send(u"历复", "1[&0&]1");
    EXPECT_EQ(c->payloadOf(u"历复"), QByteArray("1[&0&]1[&0&]ok[&0&]3"));
    c->send(u"历取", "1[&0&]3");
    EXPECT_EQ(c->payloadOf(u"历取"), "1[&0&]3[&0&]ok[&0&]" + demo.content);

    // The rules of "读取" and "上备": another department's unit may not list, the auditor may
    // list but not restore.
    ASSERT_EQ(server.admin({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("unit21"),
                            QStringLiteral("korvane1"), QStringLiteral("x"), QStringLiteral("20001")})
                  .exitCode,
              0);
    // unit21 was just added with 20001, so its answer differs from unit01's for device 1.
    auto other = loggedIn("unit21");
    other->send(u"历表", "1");
    EXPECT_EQ(other->payloadOf(u"历表"), QByteArray("1[&0&]refused"));
    auto auditor = loggedIn("audit01");
    // The auditor may list, but the restore is refused.
    auditor->send(u"历复", "1[&0&]2");
    EXPECT_EQ(auditor->payloadOf(u"历复"), QByteArray("1[&0&]2[&0&]refused"));
}

} // namespace
