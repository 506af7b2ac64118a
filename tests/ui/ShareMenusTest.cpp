// The share entries a start writes: the extensions of share/type in config.ini (the default list
// when the key is missing, none when it is empty), the caption, and the program's own path.
#include "app/ShareMenus.h"

#include "base/ConfigFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvane;

class ShareMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void extensionsComeFromTheConfiguration_data()
    {
        // Each row gives the raw bytes of config.ini and the extensions expected from it, in order
        // and with repeats.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArrayList>("extensions");
        // The file has a [server] section but no share/type key, so the default list applies; its
        // 13 entries keep the second docx, so repeats are not removed.
        QTest::newRow("missing: the default list, docx twice")
            << QByteArray("[server]\r\nport=1\r\n")
            << QByteArrayList{"txt", "xls", "xlsx", "doc", "docx", "docx", "ppt", "pptx", "jpg", "bmp", "jpeg", "gif",
                              "png"};
        QTest::newRow("empty: none") << QByteArray("[share]\r\ntype=\r\n") << QByteArrayList{};
        // Splitting "|txt||png|" at each bar leaves empty pieces at both ends and in the middle;
        // only txt and png are kept.
        QTest::newRow("empty entries skipped") << QByteArray("[share]\r\ntype=|txt||png|\r\n")
                                               << QByteArrayList{"txt", "png"};
    }
    void extensionsComeFromTheConfiguration()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArrayList, extensions);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // The program path holds non-ASCII letters and a space; it is expected back unchanged
        // except for the platform's separators.
        const QString program = dir.filePath(QStringLiteral(u"用户 程序/korvane"));
        const ShareMenus menus = ShareMenus::of(ConfigFile(file.fileName()), program);
        QCOMPARE(menus.extensions, extensions);
        QCOMPARE(menus.caption, QStringLiteral(u"一键分享"));
        QCOMPARE(menus.program, QDir::toNativeSeparators(program));
    }
};

QTEST_GUILESS_MAIN(ShareMenusTest)
#include "ShareMenusTest.moc"
