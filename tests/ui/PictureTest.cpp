// The pictures of the resources come with "@2x" variants for screens scaled by 2, and the
// windows' loader takes them there.
#include "widgets/Picture.h"

#include "widgets/AppIcon.h"
#include "widgets/MoviePicture.h"

#include <QDir>
#include <QImageReader>
#include <QMovie>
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

    // The status plug of the login window: its "@2x" frames are drawn in the room of the plain
    // ones, in the middle of the label.
    void aMoviesDoubleFramesTakeThePlainRoom()
    {
        auto drawnArea = [](const QString& file, qreal ratio) {
            MoviePicture label;
            label.resize(24, 24);
            QMovie movie(file);
            label.setMovie(&movie);
            label.setFrameRatio(ratio);
            movie.jumpToFrame(0);
            const QImage image = label.grab().toImage();
            QRect drawn;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != label.palette().color(QPalette::Window))
                        drawn |= QRect(x, y, 1, 1);
            return drawn;
        };
        const QRect plain = drawnArea(QStringLiteral(":/pictures/status-not-connected.gif"), 1.0);
        const QRect doubled = drawnArea(QStringLiteral(":/pictures/status-not-connected@2x.gif"), 2.0);
        QVERIFY(!plain.isEmpty());
        QVERIFY2(qAbs(doubled.left() - plain.left()) <= 1 && qAbs(doubled.right() - plain.right()) <= 1
                     && qAbs(doubled.top() - plain.top()) <= 1 && qAbs(doubled.bottom() - plain.bottom()) <= 1,
                 qPrintable(QStringLiteral("plain %1,%2 %3x%4, doubled %5,%6 %7x%8")
                                .arg(plain.x())
                                .arg(plain.y())
                                .arg(plain.width())
                                .arg(plain.height())
                                .arg(doubled.x())
                                .arg(doubled.y())
                                .arg(doubled.width())
                                .arg(doubled.height())));
    }

    // The menu shows the desktop entry's icon, the windows and the tray AppIcon(): the same
    // name, and without an icon theme the same picture the package installs under that name.
    void theAppIconIsTheDesktopEntrysIcon()
    {
        QFile entry(QStringLiteral(KORVANE_PACKAGING_DIR "/") + QString::fromLatin1(kDesktopId)
                    + QStringLiteral(".desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList icons;
        for (const QByteArray& line : entry.readAll().split('\n')) {
            if (line.startsWith("Icon="))
                icons.append(QString::fromUtf8(line.mid(5)));
        }
        QCOMPARE(icons, QStringList{QString::fromLatin1(kDesktopId)});

        QIcon::setThemeSearchPaths({});
        const QImage shown = AppIcon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage installed =
            QPixmap(QStringLiteral(":/pictures/app-icon.png")).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!installed.isNull());
        QCOMPARE(shown, installed);
    }

    void aPictureWithoutVariantStaysPlain()
    {
        QCOMPARE(PictureFile(QStringLiteral(":/pictures/none.gif"), 2.0), QStringLiteral(":/pictures/none.gif"));
        QCOMPARE(PictureFile(QStringLiteral("/a.b/picture"), 2.0), QStringLiteral("/a.b/picture"));
    }
};

QTEST_MAIN(PictureTest)
#include "PictureTest.moc"
