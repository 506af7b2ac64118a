// The update window against a scripted server: its form and place, the size text, the
// percentages, the staging file, the digest check, the refusals before anything is replaced,
// the close question, "更错", and the whole flow from the version reply.
#include "ui/update/UpdateWindow.h"

#include "ClientUiFixture.h"
#include "base/Prompter.h"
#include "text/DigestText.h"
#include "widgets/PartStatusBar.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using namespace korvane;

namespace {

// Makes a folder one this process cannot create files in: by its permissions, or, for root,
// whom permissions do not stop, by the file system's immutable attribute. False when neither
// is possible here.
bool LockFolder(const QString& path, bool locked)
{
    // When not root, the owner keeps only read and execute, so creating files fails; unlocking
    // gives write back.
    if (::geteuid() != 0) {
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        return QFile::setPermissions(path, locked ? owner : owner | QFileDevice::WriteOwner);
    }
    // When root, chattr sets or clears the immutable attribute; the result is false when chattr
    // cannot run or exits with anything but 0.
    return QProcess::execute(QStringLiteral("chattr"), {locked ? QStringLiteral("+i") : QStringLiteral("-i"), path})
           == 0;
}

QByteArray ThisProgramHead()
{
    // The first 4096 bytes of the running program, the head of a real program of this machine. It
    // is empty where /proc/self/exe cannot be opened.
    QFile self(QStringLiteral("/proc/self/exe"));
    return self.open(QIODevice::ReadOnly) ? self.read(4096) : QByteArray();
}

QByteArray PeHead()
{
    // A 256-byte head laid out as a PE executable: "MZ" at 0, the value 0x80 at 0x3C pointing to
    // the "PE\0\0" signature at 0x80. Its digest can match while it is not a program of this
    // system.
    QByteArray head(0x100, '\0');
    head.replace(0, 2, "MZ");
    head[0x3C] = char(0x80);
    head.replace(0x80, 4, QByteArray("PE\0\0", 4));
    return head;
}

} // namespace

class UpdateWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;
    // A guarded pointer, so deleting it in cleanup does nothing when the window is already gone or
    // was never made.
    QPointer<UpdateWindow> m_window;
    // Holds the program file korvane that an update would replace; it is emptied after each test.
    QTemporaryDir m_programDir;

    QString sizeText() const { return m_window->findChild<QLabel*>(u"透明标签1"_qs)->text(); }
    int bar() const { return m_window->findChild<QProgressBar*>(u"进度条1"_qs)->value(); }
    QString status() const { return m_window->findChild<PartStatusBar*>(u"状态条1"_qs)->partText(0); }
    int sent(const char16_t* code) const { return int(m_server->withCode(g(code)).size()); }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& shown : m_ui->prompter.shown())
            out.append(shown.text);
        return out;
    }
    QString program() const { return m_programDir.filePath(QStringLiteral("korvane")); }
    QString staging() const { return m_ui->filePath(QStringLiteral("up.tem")); }

    // A connected client whose update replaces `program()` (the old program's bytes), with the
    // update window open and its "更新" arrived at the server.
    void openWindow()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
        QVERIFY(ConnectToScriptedServer(*m_ui, *m_server));
        QFile old(program());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old program");
        old.close();
        // The update points at the file just written, so the test can see whether it was replaced.
        m_ui->client->update.setExecutable(program());
        // Made directly on the client's update object and the test prompter, not through the
        // window manager.
        m_window = new UpdateWindow(m_ui->client->update, m_ui->prompter);
        m_window->show();
        // Once the window is shown, 更新 reaches the server; its reply carries the total size.
        QTRY_COMPARE(sent(u"更新"), 1);
    }

    // Sends the download of `bytes` in pieces of the given sizes, each after the client asked
    // for it, and notes the status and the bar after each piece.
    void download(const QByteArray& total, const QByteArray& bytes, const QList<int>& pieces, QStringList* statuses)
    {
        // The total size is sent as text.
        m_server->reply(g(u"更新"), total);
        QTRY_COMPARE(sent(u"传送"), 1);
        int at = 0;
        for (int i = 0; i < pieces.size(); ++i) {
            m_server->reply(g(u"传送"), bytes.mid(at, pieces[i]));
            at += pieces[i];
            // The client asks for another piece after each one it takes, the last one too. Pieces
            // {333, 333, 333, 1} raise the 传送 count to 2, 3, 4 and 5.
            QTRY_COMPARE(sent(u"传送"), i + 2);
            // Each entry joins the status text and the bar value with |, as in 已完成：33%|33.
            if (statuses)
                statuses->append(status() + QLatin1Char('|') + QString::number(bar()));
        }
    }

    // Nothing was replaced: the old program is as it was, and no script or copy was written.
    void verifyNothingReplaced()
    {
        QFile old(program());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old program"));
        // Hidden files are listed too, so a dot-named copy beside the program would fail this
        // check.
        QCOMPARE(QDir(m_programDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"korvane"_qs});
        QVERIFY(!QFile::exists(m_ui->filePath(QStringLiteral("restart.sh"))));
    }

private slots:
    void init() { QVERIFY(m_programDir.isValid()); }

    void cleanup()
    {
        // Deleting a null QPointer does nothing, so tests that made no window also pass through
        // here.
        delete m_window;
        m_ui.reset();
        m_server.reset();
        // The folder is emptied and made again, because QTemporaryDir keeps the same path for the
        // whole run.
        QDir(m_programDir.path()).removeRecursively();
        QDir().mkpath(m_programDir.path());
    }

    void formAndPlace()
    {
        openWindow();
        QCOMPARE(m_window->windowTitle(), QStringLiteral(u"更新 Korvane"));
        QCOMPARE(m_window->size(), QSize(456, 125));
        QCOMPARE(m_window->findChild<QGroupBox*>(u"分组框1"_qs)->geometry(), QRect(4, 1, 440, 72));
        QCOMPARE(m_window->findChild<QProgressBar*>(u"进度条1"_qs)->geometry(), QRect(8, 48, 424, 16));
        QCOMPARE(sizeText(), QStringLiteral(u"文件大小："));
        QCOMPARE(status(), QStringLiteral(u"已完成："));
        const QRect available = m_window->screen()->availableGeometry();
        // QTRY because the frame may be placed after the show. The frame must end at the lower
        // right of the available area.
        QTRY_COMPARE(m_window->frameGeometry().bottomRight(), available.bottomRight());
    }

    void lowerRightOfTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("place");
        // The taskbar at the bottom, at the top, at the left, at the right of a 1366 × 768 screen.
        QTest::newRow("bottom") << QRect(0, 0, 1366, 728) << QPoint(910, 603);
        // The place is the area's right and bottom minus the window's size. For the top row: 0 +
        // 1366 − 456 = 910 and 40 + 728 − 125 = 643.
        QTest::newRow("top") << QRect(0, 40, 1366, 728) << QPoint(910, 643);
        QTest::newRow("left") << QRect(60, 0, 1306, 768) << QPoint(910, 643);
        // Right row: 0 + 1306 − 456 = 850, and 0 + 768 − 125 = 643.
        QTest::newRow("right") << QRect(0, 0, 1306, 768) << QPoint(850, 643);
    }
    void lowerRightOfTheAvailableArea()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, place);
        QCOMPARE(LowerRightPlace(QSize(456, 125), available), place);
    }

    void downloadShowsSizeAndCutPercentages()
    {
        openWindow();
        const QByteArray bytes(1000, 'x');
        QStringList statuses;
        // Percentages are cut, not rounded: 999 of 1000 shows 99, and only the last byte brings
        // 100.
        download("1000", bytes, {333, 333, 333, 1}, &statuses);
        QVERIFY(!QTest::currentTestFailed());
        // 1000 bytes show as 0MB.
        QCOMPARE(sizeText(), QStringLiteral(u"文件大小：0MB"));
        QCOMPARE(statuses, (QStringList{u"已完成：33%|33"_qs, u"已完成：66%|66"_qs, u"已完成：99%|99"_qs,
                                        u"已完成：100%|100"_qs}));
        QCOMPARE(m_ui->readFile(QStringLiteral("up.tem")), bytes);

        m_server->reply(g(u"更新"), "1572864");
        // 1572864 is 1.5 × 1048576, so a megabyte here is 1048576 bytes. A later size reply
        // updates the text as well.
        QTRY_COMPARE(sizeText(), QStringLiteral(u"文件大小：1.5MB"));
    }

    void totalThatIsNoNumberShowsZeroUntilDone_data()
    {
        QTest::addColumn<QByteArray>("total");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("no number") << QByteArray("many");
    }
    void totalThatIsNoNumberShowsZeroUntilDone()
    {
        QFETCH(QByteArray, total);
        openWindow();
        const QByteArray bytes = ThisProgramHead();
        QStringList statuses;
        download(total, bytes, {100, 200}, &statuses);
        // With a total of 0 or one that is not a number, no share can be worked out, so the status
        // stays at 0%.
        QCOMPARE(statuses, (QStringList{u"已完成：0%|0"_qs, u"已完成：0%|0"_qs}));
        // The value of this digest does not matter: the arrival of 更完 alone brings 100%.
        m_server->reply(g(u"更完"), "ffffffffffffffffffffffffffffffff");
        QTRY_COMPARE(status(), QStringLiteral(u"已完成：100%"));
        QCOMPARE(bar(), 100);
    }

    void stagingFileIsCreatedAnewForThisUserOnly()
    {
        openWindow();
        QVERIFY(m_ui->writeFile(QStringLiteral("up.tem"), "left over from before"));
        // By Qt's flag values, 0x6644 also lets group and others read. The check below expects
        // only the owner and user bits once the file is made again.
        QFile::setPermissions(staging(), QFileDevice::Permissions(0x6644));
        m_server->reply(g(u"更新"), "10");
        QTRY_COMPARE(sent(u"传送"), 1);
        // The old content is gone before any piece comes.
        QCOMPARE(m_ui->readFile(QStringLiteral("up.tem")), QByteArray());
        QCOMPARE(QFile::permissions(staging()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void digestMismatchReplacesNothing_data()
    {
        QTest::addColumn<bool>("upperCase");
        QTest::newRow("upper case") << true;
        QTest::newRow("empty") << false;
    }
    void digestMismatchReplacesNothing()
    {
        QFETCH(bool, upperCase);
        openWindow();
        // A real program of this machine, so that only the digest stands in the way.
        const QByteArray bytes = ThisProgramHead();
        download(QByteArray::number(bytes.size()), bytes, {int(bytes.size())}, nullptr);
        // An upper-case copy of the right digest fails just like an empty one, so the digests are
        // compared as exact text.
        m_server->reply(g(u"更完"), upperCase ? DigestText(bytes).toUpper() : QByteArray());
        QTRY_COMPARE(shownTexts(), QStringList{u"更新失败,MD5校验失败"_qs});
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kStop);
        // A refused update leaves the window open.
        QVERIFY(m_window->isVisible());
        QCOMPARE(status(), QStringLiteral(u"已完成：100%"));
        QCOMPARE(m_ui->readFile(QStringLiteral("up.tem")), bytes); // the staging file stays
        verifyNothingReplaced();
    }

    void matchingDigestOfAnotherPlatformReplacesNothing()
    {
        openWindow();
        const QByteArray bytes = PeHead();
        download(QByteArray::number(bytes.size()), bytes, {int(bytes.size())}, nullptr);
        // The digest matches, so only the kind of program stops the replacement.
        m_server->reply(g(u"更完"), DigestText(bytes));
        QTRY_COMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text,
                 QStringLiteral(u"更新失败,服务器提供的更新文件不是本系统的程序,本程序未被替换"));
        QVERIFY(m_window->isVisible());
        verifyNothingReplaced();
    }

    void unwritableProgramFolderAsksForThePackageManager()
    {
        openWindow();
        // Skipped where neither permissions nor chattr can lock the folder.
        if (!LockFolder(m_programDir.path(), true))
            QSKIP("no way to make a folder unwritable for this process here");
        const QByteArray bytes = ThisProgramHead();
        download(QByteArray::number(bytes.size()), bytes, {int(bytes.size())}, nullptr);
        m_server->reply(g(u"更完"), DigestText(bytes));
        // The result is kept and the folder unlocked before any QVERIFY, because a failing check
        // returns at once and would leave the folder locked for cleanup.
        const bool shown = QTest::qWaitFor([&] { return m_ui->prompter.shown().size() == 1; }, 5000);
        QVERIFY(LockFolder(m_programDir.path(), false));
        QVERIFY(shown);
        QCOMPARE(m_ui->prompter.shown()[0].text,
                 QStringLiteral(u"更新失败,程序所在的文件夹不可写入,请通过软件包管理器更新本程序"));
        verifyNothingReplaced();
    }

    void installedProgramDownloadsNothingAndPointsToThePackageManager()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
        QVERIFY(ConnectToScriptedServer(*m_ui, *m_server));
        // Marked as installed by a package, so the window refuses at once.
        m_ui->client->update.setInstalledByPackage(true);
        m_window = new UpdateWindow(m_ui->client->update, m_ui->prompter);
        bool closed = false;
        connect(m_window, &UpdateWindow::closed, this, [&closed] { closed = true; });
        m_window->show();
        // Nothing is downloaded; the window closes by itself after the prompt.
        QTRY_VERIFY(closed);
        QCOMPARE(shownTexts(), QStringList{u"本程序由软件包安装,请通过软件包管理器更新本程序"_qs});
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kInformation);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(sent(u"更新"), 0);
        QVERIFY(!QFile::exists(staging()));
    }

    void matchWithoutAProgramToReplaceEndsTheUpdate()
    {
        openWindow();
        // With no program left to replace, a matching digest ends the update as a success and
        // writes no restart script.
        QFile::remove(program());
        const QByteArray bytes(3000, 'u');
        download("3000", bytes, {1000, 2000}, nullptr);
        m_server->reply(g(u"更完"), DigestText(bytes));
        QTRY_VERIFY(!m_window->isVisible());
        QCOMPARE(shownTexts(), QStringList{u"更新成功"_qs});
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kInformation);
        QVERIFY(!QFile::exists(m_ui->filePath(QStringLiteral("restart.sh"))));
    }

    void updateErrorEndsTheUpdate()
    {
        openWindow();
        m_server->reply(g(u"更新"), "100");
        m_server->reply(g(u"传送"), "part");
        QTRY_COMPARE(sent(u"传送"), 2);
        // 更错 ends the download midway and deletes the staging file.
        m_server->reply(g(u"更错"), {});
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!QFile::exists(staging()));
        QCOMPARE(shownTexts(), QStringList{u"更新程序出错，错误代码:0x10"_qs});
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kStop);
    }

    void closeAsksFirst()
    {
        openWindow();
        m_server->reply(g(u"更新"), "100");
        m_server->reply(g(u"传送"), "part");
        QTRY_COMPARE(sent(u"传送"), 2);
        QCOMPARE(m_ui->readFile(QStringLiteral("up.tem")), QByteArray("part"));
        // No for the first close, Yes for the second.
        m_ui->prompter.script({box::kAnswerNo, box::kAnswerYes});
        m_window->close();
        // Answering No keeps the window open.
        QVERIFY(m_window->isVisible());
        QCOMPARE(shownTexts(), QStringList{u"程序正在自动更新,请确认是否关闭更新程序？"_qs});
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kYesNo | box::kInformation);
        m_window->close();
        QVERIFY(!m_window->isVisible());
        // A piece that still arrives is not taken, and nothing more is asked for.
        m_server->reply(g(u"传送"), "late");
        // Two marker round trips give the late piece time to be handled and any request in answer
        // to it time to reach the server.
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        // The piece that came after closing was not taken, so no third 传送 was sent.
        QCOMPARE(sent(u"传送"), 2);
        // The download given up leaves no partial file behind.
        QVERIFY(!QFile::exists(staging()));
    }

    void repliesWithoutARequestAreIgnored()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
        QVERIFY(ConnectToScriptedServer(*m_ui, *m_server));
        m_ui->client->update.setExecutable(program());
        // A staging file planted with no request behind it; replies that come with no update under
        // way must leave it alone.
        QVERIFY(m_ui->writeFile(QStringLiteral("up.tem"), "planted"));
        m_server->reply(g(u"更新"), "7");
        m_server->reply(g(u"更完"), DigestText("planted"));
        m_server->reply(g(u"更错"), {});
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(sent(u"传送"), 0);
        QVERIFY(m_ui->prompter.shown().isEmpty());
        // A matching 更完 that comes with no window open does not end the client.
        QVERIFY(!m_ui->client->session.ending());
        QCOMPARE(m_ui->readFile(QStringLiteral("up.tem")), QByteArray("planted"));
    }

    // From the version reply: the question, the window opened modally, the download inside its
    // wait, "更新成功", and the client ending.
    void versionReplyOpensTheWindowAndTheClientEnds()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
        QVERIFY(ConnectToScriptedServer(*m_ui, *m_server));
        m_ui->client->update.setExecutable(program()); // missing: nothing to replace
        const QByteArray bytes(500, 'v');
        QStringList seen;
        // The server's side runs from a timer: the test's own code waits under the window's loop.
        QTimer server;
        int answered = 0;
        connect(&server, &QTimer::timeout, this, [&] {
            // Each request is answered once: 1 is the 更新, 2 and 3 are 传送, and 4 is the ask that
            // follows the last piece.
            const int requests = sent(u"更新") + sent(u"传送");
            if (requests == answered)
                return;
            answered = requests;
            if (QWidget* window = m_ui->windows->updateWindow())
                seen.append(window->windowTitle() + QLatin1Char('|') + QString::number(window->isVisible()));
            // Traced through: request 2 gets bytes 0 to 249, request 3 gets bytes 250 to 499, and
            // request 4 gets the digest.
            if (requests == 1)
                m_server->reply(g(u"更新"), "500");
            else if (requests < 4)
                m_server->reply(g(u"传送"), bytes.mid((requests - 2) * 250, 250));
            else
                m_server->reply(g(u"更完"), DigestText(bytes));
        });
        // Fires every 5 ms, so it keeps running inside the modal window's own event loop.
        server.start(5);
        // The version reply starts everything: the question, then the window.
        m_server->reply(g(u"版本"), "v9.9");
        QTRY_VERIFY(m_ui->client->session.ending());
        QCOMPARE(shownTexts(), (QStringList{u"提示：发现新版本，请确定是否立即更新？"_qs, u"更新成功"_qs}));
        // The window was there for each of the four requests.
        QCOMPARE(seen.size(), 4);
        // The first time it was seen, it was already shown.
        QCOMPARE(seen[0], QStringLiteral(u"更新 Korvane|1"));
        QCOMPARE(m_ui->readFile(QStringLiteral("up.tem")), bytes);
        QTRY_VERIFY(!m_ui->windows->updateWindow());
        // The client ends without showing the login again.
        QVERIFY(!m_ui->login->isVisible());
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
