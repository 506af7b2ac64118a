// Archive versions in the running server: uploads are kept as versions at the server's time, and
// the background retention at start drops what the rule says.
#include "E2eSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

using namespace korvane::e2e;

namespace {

class History : public DemoServerTest
{
protected:
    QStringList extraArguments() const override { return {QStringLiteral("--clock-file"), clockPath()}; }

    QString clockPath() const { return m_clock.filePath(QStringLiteral("clock.txt")); }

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
    for (const auto& save : saves) {
        setClock(save.clock);
        QByteArray content = demo.content;
        content.insert(content.lastIndexOf("[&0&]"), QByteArray("\r\n99\t2026-1-1\t") + save.remark + "\t \t \t");
        ASSERT_TRUE(UploadArchive(*c, "10001", 1, "SB10001-01", "unit01", content));
        ASSERT_TRUE(c->waitFor(u"设取").has_value());
    }
    QList<std::pair<int, QString>> listed = versions();
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[1].second, QStringLiteral("2026-01-10 10:00:00"));
    EXPECT_EQ(listed[3].second, QStringLiteral("2026-02-05 10:00:00"));

    // A year on, the server starts again: of January only its newest version stays.
    setClock("2027-01-01T10:00:00");
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    const QDeadlineTimer deadline(20000);
    while (versions().size() == 4 && !deadline.hasExpired())
        QThread::msleep(100);
    listed = versions();
    QList<int> numbers;
    for (const auto& [number, time] : listed)
        numbers.append(number);
    EXPECT_EQ(numbers, (QList<int>{1, 3, 4}));
}

} // namespace
