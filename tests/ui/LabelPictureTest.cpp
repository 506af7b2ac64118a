// The label picture: its geometry, its font, its QR code read back by ZBar, and the JPEG file.
#include "QrReader.h"
#include "TestText.h"
#include "labels/LabelFile.h"
#include "labels/LabelFont.h"
#include "labels/QrPicture.h"
#include "labels/RenderLabel.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvane;

namespace {

// It is 45 bytes long, and codeIsTheSmallestAtLevelM relies on that length.
const QByteArray kAddress = "http://labels.test:8888/up/qr/sb10001-01.html";

// Four lines separated by CRLF and GBK-encoded. titleAndLinesStandWhereTheyBelong expects each one
// as a dark text line on the label.
QByteArray labelText()
{
    return g(u"设备名称：离心泵\r\n设备编号：LXB-17\r\n负责人：张伟\r\n投入时间：2011-10-31");
}

// The thresholds leave room for anti-aliased edges. A pixel counts as dark only when all three
// channels are below 64, and as white only when all are above 224.
bool isDark(QRgb pixel)
{
    return qRed(pixel) < 64 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 224 && qGreen(pixel) > 224 && qBlue(pixel) > 224;
}

} // namespace

class LabelPictureTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A failed write is only logged. The path is still returned, so the checks that read the file
    // fail in its place.
    QString writeLabel(const QString& name, const QImage& label)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!WriteLabelFile(path, label, &error))
            qWarning() << "not written:" << error;
        return path;
    }

private slots:
    void geometryOfTheLabel()
    {
        const QImage label = RenderLabel(labelText(), kAddress);
        QCOMPARE(label.size(), QSize(600, 420));
        // Both corners carry the border colour, (30, 66, 153).
        QCOMPARE(QColor(label.pixel(5, 5)), QColor(30, 66, 153));
        QCOMPARE(QColor(label.pixel(595, 415)), QColor(30, 66, 153)); // outside the rectangle
        QCOMPARE(QColor(label.pixel(20, 380)), QColor(Qt::white));    // inside it, below the text
        QCOMPARE(QColor(label.pixel(12, 102)), QColor(Qt::white));

        // The three finder patterns lie in (370,150)-(570,350), module for module: the code is
        // the picture of QrPicture with its quiet zone, scaled to 200 × 200.
        const QImage code = QrPicture(kAddress);
        QVERIFY(!code.isNull());
        // side counts the quiet zone on both edges, while modules counts only the symbol. moduleAt
        // samples the centre of a module after scaling to 200 pixels. For example, 33 modules plus
        // the zones give one scale for every module.
        const int side = code.width();
        const int modules = side - 2 * kQrQuietZone;
        const double scale = 200.0 / side;
        auto moduleAt = [&](int mx, int my) {
            return label.pixel(370 + int((mx + 0.5) * scale), 150 + int((my + 0.5) * scale));
        };
        // Finder patterns sit at the top-left, top-right and bottom-left corners, each 7 modules
        // wide.
        const QPoint corners[] = {{0, 0}, {modules - 7, 0}, {0, modules - 7}};
        for (const QPoint& corner : corners) {
            for (int y = 0; y < 7; ++y) {
                for (int x = 0; x < 7; ++x) {
                    // ring is the distance to the nearest edge of the 7 × 7 pattern. For example,
                    // x = 1, y = 3 gives ring 1, which is white; x = 3, y = 3 gives ring 3, which
                    // is in the core.
                    const int ring = std::min({x, y, 6 - x, 6 - y});
                    const bool dark = ring != 1; // outer ring, white ring, 3 × 3 core
                    const QRgb pixel = moduleAt(kQrQuietZone + corner.x() + x, kQrQuietZone + corner.y() + y);
                    QVERIFY2(dark ? isDark(pixel) : isWhite(pixel),
                             qPrintable(QStringLiteral("finder at module %1,%2: %3,%4")
                                            .arg(corner.x())
                                            .arg(corner.y())
                                            .arg(x)
                                            .arg(y)));
                }
            }
        }
        // Nothing dark to the right of the text column lies outside the code's square and the
        // address line under it, and the code's quiet zone is white.
        const QRect addressLine(20, 360, 560, 24);
        bool addressInked = false;
        for (int y = 0; y < label.height(); ++y) {
            // Starts at x = 365, just right of the text column, and checks that every dark pixel
            // there lies in the code's square or the address line.
            for (int x = 365; x < label.width(); ++x) {
                if (!isDark(label.pixel(x, y)))
                    continue;
                addressInked = addressInked || addressLine.contains(x, y);
                QVERIFY2(QRect(370, 150, 200, 200).contains(x, y) || addressLine.contains(x, y),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY2(addressInked, "the address is written under the code");
        QVERIFY(isWhite(label.pixel(372, 152)));
        QVERIFY(isWhite(label.pixel(567, 347)));
        // The modules are drawn sharp: only black and white inside the square.
        for (int y = 150; y < 350; ++y)
            for (int x = 370; x < 570; ++x)
                QVERIFY(isDark(label.pixel(x, y)) || label.pixel(x, y) == qRgb(255, 255, 255));
    }

    void titleAndLinesStandWhereTheyBelong()
    {
        const QImage label = RenderLabel(labelText(), kAddress);
        auto inkIn = [&](const QRect& area, auto isInk) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (isInk(label.pixel(x, y)))
                        return true;
            return false;
        };
        const auto white = [](QRgb p) { return isWhite(p); };
        const auto dark = [](QRgb p) { return isDark(p); };
        QVERIFY(inkIn(QRect(35, 28, 200, 40), white)); // the title on the blue band
        QVERIFY(!inkIn(QRect(0, 0, 30, 95), white));
        for (int i = 1; i <= 4; ++i) {
            // Line i starts at 110 + 50 · i. For example, i = 1 gives y = 160 to 183, with y = 138
            // to 155 above it required free of ink.
            const int top = 110 + 50 * i;
            QVERIFY2(inkIn(QRect(35, top, 300, 24), dark), qPrintable(QString::number(i)));
            QVERIFY(!inkIn(QRect(35, top - 22, 300, 18), dark)); // the gap above each line
        }
    }

    void chineseTextHasGlyphs()
    {
        const QString family = LabelFontFamily();
        QVERIFY2(!family.isEmpty(), "no font with Chinese characters (scripts/deps.sh installs fonts-wqy-microhei)");
        QFont font(family);
        // 21 pixels is the size the glyph check uses. Each character must exist in the chosen
        // family.
        font.setPixelSize(21);
        const QFontMetrics metrics(font);
        for (const QChar c : QStringLiteral(u"设备名称编号负责人投入时间离心泵张伟"))
            QVERIFY2(metrics.inFont(c), qPrintable(QStringLiteral("%1 has no %2").arg(family, c)));
    }

    void labelFileIsJpegAndItsCodeReadsAsTheAddress()
    {
        const QString path = writeLabel(QStringLiteral("label.jpg"), RenderLabel(labelText(), kAddress));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // FF D8 FF are the first three bytes of a JPEG file.
        QCOMPARE(file.read(3), QByteArray("\xff\xd8\xff"));
        file.close();
        const QImage read(path);
        QCOMPARE(read.size(), QSize(600, 420));
        QCOMPARE(ReadQrCode(path), std::optional<QByteArray>(kAddress));
        // Quality 95 keeps the colours close.
        const QColor background(read.pixel(5, 5));
        // A tolerance of 4 per channel allows for JPEG loss at quality 95.
        QVERIFY(qAbs(background.red() - 30) <= 4 && qAbs(background.green() - 66) <= 4
                && qAbs(background.blue() - 153) <= 4);
    }

    void longAddressesAreCutTo120Bytes_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("119") << 119;
        QTest::newRow("120") << 120;
        QTest::newRow("121") << 121;
        QTest::newRow("300") << 300;
    }
    void longAddressesAreCutTo120Bytes()
    {
        QFETCH(int, length);
        const QByteArray prefix = "http://labels.test:8888/up/qr/";
        QByteArray address = prefix;
        // Pads the prefix with letters up to length − 5, then adds ".html" to reach the exact
        // length. For 121 bytes, the code must read back as the first 120 bytes, which drops the
        // final 'l'.
        for (int i = 0; address.size() < length - 5; ++i)
            address += char('a' + i % 26);
        address += ".html";
        QCOMPARE(address.size(), length);
        const QString path = writeLabel(QStringLiteral("long-%1.jpg").arg(length), RenderLabel(labelText(), address));
        QCOMPARE(ReadQrCode(path), std::optional<QByteArray>(address.left(120)));
    }

    void codeIsTheSmallestAtLevelM()
    {
        // 45 bytes: version 4 (33 modules) at level M, where L would fit version 3 (29) and H
        // needs version 6 (41); a version asked for is kept.
        QCOMPARE(kAddress.size(), 45);
        QCOMPARE(QrPicture(kAddress).width(), 33 + 2 * kQrQuietZone);
        QCOMPARE(QrPicture(kAddress, {0, QrLevel::L}).width(), 29 + 2 * kQrQuietZone);
        QCOMPARE(QrPicture(kAddress, {0, QrLevel::H}).width(), 41 + 2 * kQrQuietZone);
        // A version asked for (10) is kept even though version 4 would hold the 45 bytes.
        QCOMPARE(QrPicture(kAddress, {10, QrLevel::M}).width(), 57 + 2 * kQrQuietZone);
        // An empty input gives a null image rather than a code.
        QVERIFY(QrPicture(QByteArray()).isNull());
    }
};

QTEST_MAIN(LabelPictureTest)
#include "LabelPictureTest.moc"
