// The pictures of the resources come with "@2x" variants for screens scaled by 2, and the
// windows' loader takes them there.
#include "widgets/Picture.h"

#include <QDir>
#include <QImageReader>
#include <QtTest>

using namespace korvane;

class PictureTest : public QObject
{
    Q_OBJECT

private slots:
    void everyPictureHasADoubleSizedVariant()
    {
        const QDir pictures(QStringLiteral(":/pictures"));
        const QStringList files = pictures.entryList(QDir::Files);
        QVERIFY(!files.isEmpty());
        int plain = 0;
        for (const QString& name : files) {
            if (name.contains(QStringLiteral("@2x")))
                continue;
            ++plain;
            const QString path = pictures.filePath(name);
            const QString large = PictureFile(path, 2.0);
            QVERIFY2(large != path, qPrintable(name + QStringLiteral(" has no @2x variant")));
            QImageReader small(path);
            QImageReader big(large);
            QCOMPARE(big.size(), small.size() * 2);
            QCOMPARE(big.imageCount(), small.imageCount()); // the animated ones keep their frames
        }
        QCOMPARE(plain * 2, files.size()); // and no @2x without its plain picture
    }

    void theLoaderTakesTheVariantOnlyAboveRatioOne_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("pictureRatio");
        QTest::newRow("plain screen") << 1.0 << 1.0;
        QTest::newRow("scaled by 1.5") << 1.5 << 2.0;
        QTest::newRow("scaled by 2") << 2.0 << 2.0;
    }
    void theLoaderTakesTheVariantOnlyAboveRatioOne()
    {
        QFETCH(qreal, ratio);
        QFETCH(qreal, pictureRatio);
        const QString path = QStringLiteral(":/pictures/button-login.gif");
        const QPixmap picture = LoadPicture(path, ratio);
        QCOMPARE(picture.devicePixelRatio(), pictureRatio);
        // The same room on the screen whichever file was taken.
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(75, 38));
    }

    void aPictureWithoutVariantStaysPlain()
    {
        QCOMPARE(PictureFile(QStringLiteral(":/pictures/none.gif"), 2.0), QStringLiteral(":/pictures/none.gif"));
        QCOMPARE(PictureFile(QStringLiteral("/a.b/picture"), 2.0), QStringLiteral("/a.b/picture"));
    }
};

QTEST_MAIN(PictureTest)
#include "PictureTest.moc"
