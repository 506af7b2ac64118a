// Windows on ordinary screens: no window reaches beyond the available area of its screen.
// FitWindow is the geometry; the archive window (1024 × 800) is shown on a 1366 × 768 screen and on
// a 2560 × 1600 screen scaled by 2 (1280 × 800), both simulated by the offscreen platform.
#include "widgets/ScreenFit.h"

#include "ArchiveUiFixture.h"

#include <QPushButton>
#include <QScreen>

using namespace korvane;

// Checks FitWindow's arithmetic on table rows, then checks the real archive window on each of two
// simulated screens.
class ScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the wanted client rectangle, its minimum size, the screen's available area
    // and the frame margins, then the expected client geometry and minimum. With the 8,31,8,8
    // frame the client may span the area less 16 in width and 39 in height, and starts no nearer
    // than 8 from the area's left and 31 from its top.
    void fitsTheWindowIntoTheArea_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("fittedMinimum");
        const QMargins frame(8, 31, 8, 8);
        const QRect laptop(0, 0, 1366, 728); // 1366 × 768 above a 40-pixel taskbar
        QTest::newRow("main window fits as it is") << QRect(50, 50, 635, 416) << QSize(635, 416) << laptop << frame
                                                   << QRect(50, 50, 635, 416) << QSize(635, 416);
        // 728 − 31 − 8 = 689, so the height drops from 800 to 689 and the top moves from 50 to 31
        // to keep the title bar inside. x 50 already keeps the frame inside, and the minimum
        // height drops with the height.
        QTest::newRow("archive on 1366x768: lower, and moved up")
            << QRect(50, 50, 1024, 800) << QSize(1024, 800) << laptop << frame << QRect(50, 31, 1024, 689)
            << QSize(1024, 689);
        // The same rule on a 760-high area gives 760 − 31 − 8 = 721.
        QTest::newRow("archive on 2560x1600 at 2x")
            << QRect(50, 50, 1024, 800) << QSize(1024, 800) << QRect(0, 0, 1280, 760) << frame
            << QRect(50, 31, 1024, 721) << QSize(1024, 721);
        // 1366 − 8 − 635 = 723, the rightmost x that keeps the right frame edge inside the area.
        QTest::newRow("past the right edge: moved left") << QRect(1300, 50, 635, 416) << QSize(635, 416) << laptop
                                                         << frame << QRect(723, 50, 635, 416) << QSize(635, 416);
        // The area begins at x 1366, so the client moves to 1366 + 8 = 1374 and its left frame
        // edge lands on the area's edge.
        QTest::newRow("left of a second screen: moved onto it")
            << QRect(50, 50, 635, 416) << QSize(635, 416) << QRect(1366, 0, 1280, 800) << frame
            << QRect(1374, 50, 635, 416) << QSize(635, 416);
        // Both sides shrink to 1350 × 689 at the frame offset 8,31. The minimum of 635 × 416
        // already fits, so it is kept rather than lowered.
        QTest::newRow("larger than the area, smaller minimum: the minimum stays")
            << QRect(0, 0, 2000, 1500) << QSize(635, 416) << laptop << frame << QRect(8, 31, 1350, 689)
            << QSize(635, 416);
        QTest::newRow("fixed login window fits") << QRect(400, 200, 306, 347) << QSize(306, 347) << laptop << frame
                                                 << QRect(400, 200, 306, 347) << QSize(306, 347);
        QTest::newRow("no frame known: the client area is the frame")
            << QRect(0, 0, 1024, 800) << QSize(1024, 800) << QRect(0, 0, 1280, 800) << QMargins()
            << QRect(0, 0, 1024, 800) << QSize(1024, 800);
        // Neither 10 − 16 nor 20 − 39 leaves any room, so width and height become 1. The client is
        // still placed at the frame offset.
        QTest::newRow("an area smaller than the frame: the title bar stays reachable")
            << QRect(50, 50, 635, 416) << QSize(635, 416) << QRect(0, 0, 10, 20) << frame << QRect(8, 31, 1, 1)
            << QSize(1, 1);
    }
    void fitsTheWindowIntoTheArea()
    {
        QFETCH(QRect, wanted);
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, geometry);
        QFETCH(QSize, fittedMinimum);
        const WindowFit fit = FitWindow(wanted, minimum, available, frame);
        QCOMPARE(fit.geometry, geometry);
        QCOMPARE(fit.minimumSize, fittedMinimum);
        // The containment check is skipped when the area is no larger than the frame, as in the
        // last row, where no client size can fit.
        if (available.width() > frame.left() + frame.right() && available.height() > frame.top() + frame.bottom())
            QVERIFY(available.contains(fit.geometry.marginsAdded(frame)));
    }

    void archiveWindowStaysOnEachScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1366x768") << QStringLiteral("ordinary");
        QTest::newRow("2560x1600 at 2x") << QStringLiteral("dense");
    }
    void archiveWindowStaysOnEachScreen()
    {
        QFETCH(QString, screen);
        // Screens are matched by the names given in the offscreen config file loaded in main.
        QScreen* target = nullptr;
        for (QScreen* candidate : QGuiApplication::screens())
            if (candidate->name() == screen)
                target = candidate;
        QVERIFY2(target, "the offscreen platform runs without tests/data/screens/ordinary-and-dense.json");
        const QRect available = target->availableGeometry();

        ArchiveUi ui;
        ArchiveWindow* window = ui.window.get();
        // Asks for a spot 50 pixels in from the area's corner, so the window's own fitting has to
        // keep the frame inside.
        window->move(available.topLeft() + QPoint(50, 50));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        QCOMPARE(window->width(), ArchiveWindow::kFormWidth); // wide enough: only the height gives way
        QVERIFY(window->height() < ArchiveWindow::kFormHeight);
        // The fitted height also becomes the minimum height.
        QCOMPARE(window->minimumHeight(), window->height());
        // The save and close buttons, and the status bar, are on the screen.
        for (const char16_t* name : {u"按钮_保存", u"按钮1", u"状态条1"}) {
            QWidget* control = ui.find<QWidget>(QString::fromUtf16(name));
            QVERIFY(control);
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(available.contains(onScreen), qPrintable(QString::fromUtf16(name)));
        }
        // A resize below the fitted minimum snaps back to it, no further.
        window->resize(800, 500);
        // A request for 800 × 500 comes back at the form width and the fitted minimum height, so
        // neither limit lets the window get smaller.
        QTRY_COMPARE(window->size(), QSize(ArchiveWindow::kFormWidth, window->minimumHeight()));
    }
};

// The platform variable is set before QApplication is built, because the platform plugin is chosen
// when the application object is constructed.
int main(int argc, char** argv)
{
    // Two screens: an ordinary laptop's and a dense one scaled by 2.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KORVANE_TEST_DATA_DIR "/screens/ordinary-and-dense.json");
    QApplication app(argc, argv);
    ScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenFitTest.moc"
