// The client update: the newest file of --updates DIR in pieces, ended by its digest; "更错"
// when there is none. Like "版本", it works before a login.
#include "E2eSupport.h"
#include "text/DigestText.h"

#include <QDir>
#include <QFile>

using namespace korvane::e2e;
using korvane::DigestText;

namespace {

// Returns true only when the file opened and every byte was written. The file closes when QFile
// goes out of scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(Update, NewestFileIsSentInPiecesWithItsDigest)
{
    ServerProcess server;
    QDir(server.folder()).mkdir(QStringLiteral("updates"));
    const QString updates = server.folder() + QStringLiteral("/updates");
    QByteArray newest;
    for (int i = 0; i < 10000; ++i)
        newest.append(char(i * 31 + 7));
    ASSERT_TRUE(writeFile(updates + QStringLiteral("/korvane-1.2.exe"), "old build"));
    {
        QFile old(updates + QStringLiteral("/korvane-1.2.exe"));
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        // The older build is dated one day back, so korvane-1.3.exe is the newest file by
        // modification time.
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(writeFile(updates + QStringLiteral("/korvane-1.3.exe"), newest));
    // A piece size of 3000 cuts the 10000 bytes into 3000, 3000, 3000 and 1000, the sizes checked
    // at the end.
    ASSERT_TRUE(server.start({QStringLiteral("--updates"), updates, QStringLiteral("--version"), QStringLiteral("v1.3"),
                              QStringLiteral("--piece-size"), QStringLiteral("3000")},
                             false))
        << server.error().toStdString();

    TestClient c(server.port());
    c.send(u"版本");
    EXPECT_EQ(c.payloadOf(u"版本"), QByteArray("v1.3"));
    c.send(u"更新");
    // The "更新" reply is the file size in decimal.
    EXPECT_EQ(c.payloadOf(u"更新"), QByteArray("10000"));
    QByteArray received;
    QList<qsizetype> pieces;
    for (;;) {
        // Each "传送" asks for the next piece. The answer is a piece, or "更完" with the digest once
        // all pieces are sent.
        c.send(u"传送");
        const auto answer = c.waitForAny({u"传送", u"更完", u"更错"});
        ASSERT_TRUE(answer.has_value());
        if (answer->code == g(u"更完")) {
            EXPECT_EQ(answer->payload, DigestText(newest));
            break;
        }
        ASSERT_EQ(answer->code, g(u"传送"));
        received.append(answer->payload);
        pieces.append(answer->payload.size());
    }
    EXPECT_EQ(received, newest);
    EXPECT_EQ(pieces, (QList<qsizetype>{3000, 3000, 3000, 1000}));
}

// The digest is kept between requests, and taken again when the file changes: rewritten in
// place with the same size but other bytes and another modification time, then with another size.
TEST(Update, ADigestIsTakenAgainWhenTheFileChanges)
{
    ServerProcess server;
    QDir(server.folder()).mkdir(QStringLiteral("updates"));
    const QString file = server.folder() + QStringLiteral("/updates/korvane-1.3.exe");
    ASSERT_TRUE(writeFile(file, QByteArray(5000, 'a')));
    ASSERT_TRUE(server.start({QStringLiteral("--updates"), server.folder() + QStringLiteral("/updates")}, false))
        << server.error().toStdString();
    TestClient c(server.port());
    // The same file is downloaded twice; the second request is served while the digest is kept.
    EXPECT_EQ(DownloadUpdate(c), QByteArray(5000, 'a'));
    EXPECT_EQ(DownloadUpdate(c), QByteArray(5000, 'a'));

    // The rewrite keeps the size and changes the bytes. Its modification time is moved a minute
    // ahead, so the change shows even if both writes fall within one timestamp.
    ASSERT_TRUE(writeFile(file, QByteArray(5000, 'b')));
    {
        QFile rewritten(file);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
        ASSERT_TRUE(rewritten.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(DownloadUpdate(c), QByteArray(5000, 'b'));

    // The size goes from 5000 to 7000, so no time adjustment is needed.
    ASSERT_TRUE(writeFile(file, QByteArray(7000, 'c')));
    EXPECT_EQ(DownloadUpdate(c), QByteArray(7000, 'c'));
}

TEST(Update, NoUpdateFileAnswersUpdateError)
{
    ServerProcess server;
    // The "missing" folder is never created, so there is no update file to offer.
    ASSERT_TRUE(server.start({QStringLiteral("--updates"), server.folder() + QStringLiteral("/missing")}, false));
    TestClient c(server.port());
    c.send(u"更新");
    EXPECT_TRUE(c.waitFor(u"更错").has_value());
    // A "传送" with no update to send also gets "更错".
    c.send(u"传送");
    EXPECT_TRUE(c.waitFor(u"更错").has_value());
}

} // namespace
