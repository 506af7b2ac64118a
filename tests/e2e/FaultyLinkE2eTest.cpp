// The protocol's transfers through a poor network (FaultyLink), on many connections, each cut
// and joined in its own random way: what the server stores is byte for byte what was sent, and
// what arrives is byte for byte what the server holds.
#include "E2eSupport.h"
#include "FaultyLink.h"
#include "StoredData.h"
#include "text/DigestText.h"
#include "text/SplitText.h"
#include "wire/ArchiveText.h"
#include "wire/MessageCodes.h"

#include <QRandomGenerator>

using namespace korvane::e2e;

namespace {

class FaultyLinkTransfers : public DemoServerTest
{};

TEST_F(FaultyLinkTransfers, ArriveWholeOverManyCutPatterns)
{
    FaultyLink link(server.port());
    QRandomGenerator random(quint32(link.seed()));
    auto direct = loggedIn("admin01");
    StoredData stored(server.databasePath());
    ASSERT_TRUE(stored.isOpen()) << stored.error().toStdString();

    QByteArray lastFile;
    for (int connection = 0; connection < 8; ++connection) {
        SCOPED_TRACE("connection " + std::to_string(connection) + ", link seed " + std::to_string(link.seed()));
        TestClient c(link.port());
        ASSERT_TRUE(c.connected());
        ASSERT_EQ(c.login("admin01", kDemoPassword).size(), 3);
        const qint64 device = 1 + connection;
        const QByteArray number = "SB10001-0" + QByteArray::number(device);

        // Requests sent together, without waiting: the link may join their blocks.
        for (int i = 0; i < 3; ++i)
            c.send(u"版本");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(c.waitFor(u"版本").has_value());

        // A download through the link equals one without it.
        const Download through = DownloadArchive(c, device, number, "admin01");
        const Download plain = DownloadArchive(*direct, device, number, "admin01");
        ASSERT_TRUE(through.complete && plain.complete);
        EXPECT_EQ(through.content, plain.content);
        EXPECT_EQ(korvane::DigestText(through.content), through.finalDigest);

        // An upload in chunks of a random size is stored as sent.
        QByteArray archive = plain.content;
        archive.append(QByteArray(int(random.bounded(20000)), char('a' + connection)));
        const qsizetype chunk = 500 + random.bounded(2500);
        ASSERT_TRUE(UploadArchive(c, "999999", device, number, "admin01", archive, chunk));
        ASSERT_TRUE(c.waitFor(u"设取").has_value());
        EXPECT_EQ(DownloadArchive(*direct, device, number, "admin01").content, archive);

        // A shared file likewise.
        QByteArray file(int(random.bounded(20000)), Qt::Uninitialized);
        for (char& byte : file)
            byte = char(random.bounded(256));
        ASSERT_TRUE(UploadShare(c, "admin01", "cut" + QByteArray::number(connection) + ".bin", file, 1000));
        const QByteArray answer = c.payloadOf(u"一完");
        const QList<QByteArrayView> done = korvane::SplitText(answer, "[&0&]");
        ASSERT_EQ(done.value(0).toByteArray(), g(u"成功"));
        EXPECT_EQ(stored.sharedFile(done.value(1)), std::optional<QByteArray>(file));
        lastFile = file;
    }
    // The link passed on what the clients sent, unchanged: the chunks of the last share upload
    // in the last connection's stream make up its file.
    const QList<FaultyLink::Traffic> traffic = link.traffic();
    ASSERT_EQ(traffic.size(), 8);
    EXPECT_EQ(PayloadsToServer({traffic.last()}, korvane::code::kSharePiece), lastFile);
    // It did cut blocks and join them, in both directions.
    CutsAndJoins toServer;
    CutsAndJoins toClient;
    for (const FaultyLink::Traffic& connection : traffic) {
        const CutsAndJoins up = CountCutsAndJoins(connection.toServer, connection.writesToServer);
        const CutsAndJoins down = CountCutsAndJoins(connection.toClient, connection.writesToClient);
        toServer.cuts += up.cuts;
        toServer.joins += up.joins;
        toClient.cuts += down.cuts;
        toClient.joins += down.joins;
    }
    std::printf("writes that cut a block / joined blocks: %d / %d towards the server, %d / %d towards the client\n",
                toServer.cuts, toServer.joins, toClient.cuts, toClient.joins);
    EXPECT_GT(toServer.cuts, 0);
    EXPECT_GT(toServer.joins, 0);
    EXPECT_GT(toClient.cuts, 0);
    EXPECT_GT(toClient.joins, 0);
    EXPECT_EQ(link.drops(), 0);
}

} // namespace
