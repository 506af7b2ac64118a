// The archive window: its form and layout, loading, saving with the upload announcement,
// committing the edit boxes and the close question.
#include "ArchiveUiFixture.h"
#include "base/Prompter.h"
#include "wire/MessageCodes.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

using namespace korvane;

// Each test slot runs against a fresh ArchiveUi built in init() and destroyed in cleanup(), so no
// window, file or sent message carries over from one test to the next.
class ArchiveWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchiveUi> m_ui;

    // Looks a box up by its object name: the fixed prefix followed by the box's number, so edit(3)
    // finds the control named 编辑框3.
    QLineEdit* edit(int n) { return m_ui->find<QLineEdit>(QStringLiteral(u"编辑框") + QString::number(n)); }
    QPushButton* button(const char16_t* name) { return m_ui->find<QPushButton>(QString::fromUtf16(name)); }
    // A change by the user: what a committed cell edit does.
    void userEdits(int grid, int row, int column, const QString& text)
    {
        // Goes through the model's setData rather than the line edit or the view, which is the
        // path a committed cell edit takes; the tests that need a modified archive rely on this
        // path marking it.
        QVERIFY(m_ui->model(grid)->setData(m_ui->model(grid)->index(row, column), text));
    }

private slots:
    // Runs before every test function. The window is shown and its exposure awaited so that
    // geometry, layout and rendering checks see a laid-out, painted form.
    void init()
    {
        m_ui = std::make_unique<ArchiveUi>();
        m_ui->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_ui->window.get()));
    }
    // Destroying the fixture here tears down the window and its helpers before the next test's
    // init() builds new ones.
    void cleanup() { m_ui.reset(); }

    // The form opens at (50,50) with size 1024×800, and that size is also its minimum, which the
    // resize test relies on when it shrinks the window.
    void formHasItsCaptionSizeAndPlace()
    {
        ArchiveWindow* w = m_ui->window.get();
        QCOMPARE(w->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(w->geometry(), QRect(50, 50, 1024, 800));
        QCOMPARE(w->minimumSize(), QSize(1024, 800));
        QVERIFY(w->isWindow());
        QVERIFY(!w->isModal());
    }

    // Each row gives a control's object name, its expected geometry in its parent's coordinates,
    // and the text expected when the control is a label or a push button; other controls carry an
    // empty text that is never compared.
    void controlsStandAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        // Places after the first layout of the 1024×800 form.
        QTest::newRow("title 1") << u"透明标签1"_qs << QRect(2, 7, 62, 16) << u"设备档案"_qs;
        QTest::newRow("title 3") << u"透明标签3"_qs << QRect(301, 7, 320, 22)
                                 << u"主要部件      扫码可视数量：               查看密码："_qs;
        QTest::newRow("title 2") << u"透明标签2"_qs << QRect(301, 332, 171, 22) << u"变更记录      扫码可视数量："_qs;
        QTest::newRow("box 1") << u"编辑框1"_qs << QRect(472, 2, 32, 24) << QString();
        QTest::newRow("box 3") << u"编辑框3"_qs << QRect(616, 2, 72, 24) << QString();
        QTest::newRow("box 2") << u"编辑框2"_qs << QRect(472, 328, 32, 24) << QString();
        QTest::newRow("record") << u"高表1"_qs << QRect(0, 31, 296, 742) << QString();
        QTest::newRow("components") << u"高表2"_qs << QRect(301, 31, 718, 284) << QString();
        QTest::newRow("changes") << u"高表3"_qs << QRect(301, 355, 718, 420) << QString();
        QTest::newRow("save") << u"按钮_保存"_qs << QRect(844, 0, 80, 30) << u"保存数据(&S)"_qs;
        QTest::newRow("close") << u"按钮1"_qs << QRect(924, 0, 80, 30) << u"关 闭(&C)"_qs;
        QTest::newRow("status bar") << u"状态条1"_qs << QRect(0, 780, 1024, 20) << QString();
    }
    // Only QLabel and QPushButton have their text checked; edit boxes, grids and the status bar
    // are checked by geometry alone. QVERIFY2 puts the name in the failure so a missing control is
    // identified.
    void controlsStandAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QWidget* control = m_ui->find<QWidget>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), text);
        if (auto* pushButton = qobject_cast<QPushButton*>(control))
            QCOMPARE(pushButton->text(), text);
    }

    // Each caption word ends right before its box whatever the width of the font's blanks
    // (under Wine's Chinese font the blanks are narrower, and a caption spaced by blanks
    // drifted off its box); no caption ink lies under a box.
    void captionWordsEndBeforeTheirBoxes_data()
    {
        // Each caption is paired with the boxes that follow its words, and every pair is repeated
        // for blank shifts of -3, 0 and 6 pixels. That gives six rows, tagged for example
        // "components -3".
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("boxes"); // the names' numbers of the boxes after its words
        QTest::addColumn<qreal>("blankShift"); // added to the width of every blank, in pixels
        for (qreal shift : {-3.0, 0.0, 6.0}) {
            const QByteArray tag = QByteArray::number(shift);
            QTest::newRow("components " + tag) << u"透明标签3"_qs << QList<int>{1, 3} << shift;
            QTest::newRow("changes " + tag) << u"透明标签2"_qs << QList<int>{2} << shift;
        }
    }
    void captionWordsEndBeforeTheirBoxes()
    {
        QFETCH(QString, caption);
        QFETCH(QList<int>, boxes);
        QFETCH(qreal, blankShift);
        auto* label = m_ui->find<QLabel>(caption);
        QVERIFY(label);
        // Word spacing adds the shift to every blank in the caption, so one label stands for fonts
        // whose blanks are narrower or wider than the default.
        QFont font = label->font();
        font.setWordSpacing(blankShift);
        label->setFont(font);
        // Rendering into a transparent ARGB image the size of the label leaves alpha only where
        // the caption's glyphs are drawn, so alpha alone tells ink from background.
        QImage ink(label->size(), QImage::Format_ARGB32);
        ink.fill(Qt::transparent);
        label->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
        // Scans the columns from..to-1, clamped to the image, over the full height. Alpha above 64
        // counts as ink, so faint anti-aliased edges do not.
        const auto inkIn = [&](int from, int to) {
            for (int x = std::max(0, from); x < std::min(to, ink.width()); ++x)
                for (int y = 0; y < ink.height(); ++y)
                    if (qAlpha(ink.pixel(x, y)) > 64)
                        return true;
            return false;
        };
        for (int n : boxes) {
            QLineEdit* box = edit(n);
            // Subtracting the label's x turns the box's left edge into label coordinates. This
            // holds only while both positions are in the same parent's coordinates. For box 1 at x
            // 472 under label 3 at x 301, boxLeft is 171.
            const int boxLeft = box->x() - label->x();
            // A full-width colon inks only the left half of its cell: the word ends within
            // 16 pixels of its box, not a blank-run further left.
            QVERIFY2(!inkIn(boxLeft, boxLeft + box->width()), qPrintable(u"ink under 编辑框"_qs + QString::number(n)));
            QVERIFY2(inkIn(boxLeft - 16, boxLeft), qPrintable(u"no word right before 编辑框"_qs + QString::number(n)));
        }
    }

    // Asking for 800×600 is undone by the 1024×800 minimum. QTRY_COMPARE waits, because the window
    // system applies a resize asynchronously.
    void resizingFollowsTheLayoutAndNeverGoesBelowTheForm()
    {
        ArchiveWindow* w = m_ui->window.get();
        w->resize(800, 600);
        QTRY_COMPARE(w->size(), QSize(1024, 800));
        w->resize(1200, 900);
        QTRY_COMPARE(w->size(), QSize(1200, 900));
        // Growing the window by 176×100 gives grid 1 100 more rows of height at its fixed 296
        // width. Grids 2 and 3 gain 176 in width, only grid 3 gains the 100 in height, and both
        // buttons move right by 176 (844→1020, 924→1100).
        QCOMPARE(m_ui->grid(1)->geometry(), QRect(0, 31, 296, 842));
        QCOMPARE(m_ui->grid(2)->geometry(), QRect(301, 31, 894, 284));
        QCOMPARE(m_ui->grid(3)->geometry(), QRect(301, 355, 894, 520));
        QCOMPARE(button(u"按钮_保存")->pos(), QPoint(1020, 0));
        QCOMPARE(button(u"按钮1")->pos(), QPoint(1100, 0));
        QCOMPARE(m_ui->find<QStatusBar>(u"状态条1"_qs)->geometry(), QRect(0, 880, 1200, 20));
        // The status bar follows the bottom edge (780→880), while box 2 keeps its place next to
        // its caption.
        QCOMPARE(edit(2)->geometry(), QRect(472, 328, 32, 24));
    }

    // openDevice loads the device.h fixture into the window. The values below are that fixture's
    // content as the boxes and grids show it.
    void showDeviceFillsTheBoxesAndTheGrids()
    {
        m_ui->openDevice("device.h");
        QCOMPARE(edit(1)->text(), u"3"_qs);
        QCOMPARE(edit(2)->text(), u"5"_qs);
        QCOMPARE(edit(3)->text(), u"xju"_qs);
        QCOMPARE(m_ui->model(1)->rowCount(), 16);
        QCOMPARE(m_ui->model(1)->columnCount(), 2);
        QCOMPARE(m_ui->window->recordCell(0, 1), u"离心泵"_qs);
        QCOMPARE(m_ui->window->recordCell(13, 1), u"王建国"_qs);
        // Row 16 is one past the 16 rows of grid 1, and recordCell answers an empty string there
        // rather than failing.
        QCOMPARE(m_ui->window->recordCell(16, 1), QString());
        QCOMPARE(m_ui->model(2)->rowCount(), 5);
        QCOMPARE(m_ui->model(2)->columnCount(), 6);
        QCOMPARE(m_ui->cell(2, 3, 2), u"φ160"_qs);
        QCOMPARE(m_ui->model(3)->rowCount(), 6);
        QCOMPARE(m_ui->cell(3, 1, 2), u"安装调试完成，投入使用"_qs);
        // Filling the window from a file does not count as a user change, so a plain open followed
        // by close asks nothing.
        QVERIFY(!m_ui->window->archiveModified());
    }

    // The expected widths come to eight pixels per byte of the longest text, with 64 (eight bytes)
    // as the floor. For example, 10 bytes give 80, 12 give 96 and 22 give 176.
    void loadSetsColumnWidthsFromTheTexts()
    {
        m_ui->openDevice("device.h");
        // Names up to "原值(万元)", 10 bytes; values up to 16 bytes, within the room.
        QCOMPARE(m_ui->grid(1)->columnWidths(), (QList<int>{80, 128}));
        // "Y2-160M-2" 9 bytes, "宁波密封件厂" 12 bytes; the others fit the default 64.
        QCOMPARE(m_ui->grid(2)->columnWidths(), (QList<int>{64, 64, 72, 64, 96, 64}));
        // "安装调试完成，投入使用" 22 bytes, "电机轴承加注润滑脂" 18; the last column keeps 64.
        QCOMPARE(m_ui->grid(3)->columnWidths(), (QList<int>{64, 72, 176, 64, 64}));
    }

    // Grid 1 is left-aligned and grids 2 and 3 are centred, all vertically centred. The header's
    // default alignment must match its cells.
    void gridsAlignAndHeadTheirFirstRow()
    {
        m_ui->openDevice("device.h");
        for (int n = 1; n <= 3; ++n) {
            ArchiveGridView* grid = m_ui->grid(n);
            ArchiveGridModel* model = m_ui->model(n);
            const int alignment = int((n == 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
            QCOMPARE(model->index(1, 1).data(Qt::TextAlignmentRole).toInt(), alignment);
            QCOMPARE(int(grid->horizontalHeader()->defaultAlignment()), alignment);
            // Row 0 is the header, which stays in sight; it is neither selectable nor editable.
            QVERIFY(grid->horizontalHeader()->isVisible());
            QVERIFY(grid->isRowHidden(0));
            // The model's row 0 holds the column titles: the view hides that row and the
            // horizontal header shows its texts through headerData. Only the enabled flag is set
            // on it, so it cannot be selected or edited.
            QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), m_ui->cell(n, 0, 1));
            QCOMPARE(model->flags(model->index(0, 1)), Qt::ItemIsEnabled);
            QVERIFY(model->flags(model->index(1, 1)) & Qt::ItemIsSelectable);
            QVERIFY(!grid->wordWrap());
            // Scrolling to the last row must leave the header in view, since the titles live in
            // the header and not in a scrolling row.
            grid->scrollToBottom();
            QVERIFY(grid->horizontalHeader()->isVisible());
        }
        QCOMPARE(m_ui->model(2)->headerData(5, Qt::Horizontal).toString(), u"备注"_qs);
    }

    // Grabs each grid's viewport and looks inside the rectangle of the last row's second column.
    // That rectangle is shrunk by 2 pixels on every side to stay clear of grid lines.
    void everyRowIsPainted()
    {
        m_ui->openDevice("device.h");
        // Every grid shows the texts of its rows down to the last.
        for (int n = 1; n <= 3; ++n) {
            ArchiveGridView* grid = m_ui->grid(n);
            const QImage image = grid->viewport()->grab().toImage();
            const int lastRow = grid->gridModel()->rowCount() - 1;
            const QRect cell = grid->visualRect(grid->gridModel()->index(lastRow, 1)).adjusted(2, 2, -2, -2);
            // The inner top-left pixel is taken as the cell background. More than 10 pixels that
            // differ from it means text was painted in the last row.
            const QRgb background = image.pixel(cell.topLeft());
            int inked = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x)
                    inked += image.pixel(x, y) != background;
            }
            QVERIFY2(inked > 10, qPrintable(QStringLiteral("grid %1 row %2").arg(n).arg(lastRow)));
        }
    }

    // Fixed rows are zeroed first so that the check below shows the reload setting them back to 1.
    void aMissingSectionKeepsTheGridsShapeWithEmptyCells()
    {
        m_ui->openDevice("device.h");
        m_ui->model(1)->setFixedRows(0);
        // two-sections.h lacks the third section. Grid 3 keeps the 6×5 shape from the earlier
        // load, with every cell emptied and every column back at the default width.
        m_ui->window->loadArchive(QStringLiteral(KORVANE_TEST_DATA_DIR "/archive/two-sections.h"));
        QCOMPARE(m_ui->model(1)->rowCount(), 2);
        QCOMPARE(m_ui->model(1)->fixedRows(), 1);
        QCOMPARE(m_ui->model(3)->rowCount(), 6);
        QCOMPARE(m_ui->model(3)->columnCount(), 5);
        QCOMPARE(m_ui->cell(3, 0, 0), QString());
        QCOMPARE(m_ui->cell(3, 5, 4), QString());
        QCOMPARE(m_ui->grid(3)->columnWidths(), QList<int>(5, ArchiveGridView::kDefaultColumnWidth));
    }

    // The old cache file is held open for reading during the save, so the save has to write the
    // file while another handle on it is open.
    void saveWritesTheArchiveAndAnnouncesTheUpload()
    {
        m_ui->openDevice("device.h");
        QFile stale(m_ui->cachePath());
        QVERIFY(stale.open(QIODevice::ReadOnly));

        QTest::mouseClick(button(u"按钮_保存"), Qt::LeftButton);

        // The written cache file must match the device-saved.h fixture byte for byte.
        const QByteArray expected = archiveFixture("device-saved.h");
        QFile saved(m_ui->cachePath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected);
        // No temporary file is left; the marker stays until the server confirms the upload.
        QCOMPARE(QDir(m_ui->dir.filePath(u"buffer"_qs)).entryList(QDir::Files),
                 (QStringList{u"101.h"_qs, u"101.h.unsent"_qs}));
        // One upload of this device waits for the server's pulls.
        QCOMPARE(m_ui->archives->pendingUploads().size(), 1);
        // One upload-begin message is sent, its fields separated by "[&0&]", and exactly one
        // pending upload for device 101 waits for the server.
        QCOMPARE(m_ui->archives->pendingUploads()[0].deviceId(), QByteArray("101"));
        QCOMPARE(m_ui->sender.sent.size(), 1);
        QCOMPARE(m_ui->sender.sent[0].first, code::kUploadBegin.toByteArray());
        QCOMPARE(m_ui->sender.sent[0].second, QByteArray("999999[&0&]101[&0&]LXB-2024-017[&0&]admin01"));
    }

    // The cell at row 4, column 5 of grid 2 is put into editing with "NEW" typed and not
    // committed. buildArchiveText must still include that text after its neighbour and before the
    // row's "[&0&]" end.
    void saveKeepsWhatIsBeingTyped()
    {
        m_ui->openDevice("device.h");
        ArchiveGridView* grid = m_ui->grid(2);
        grid->setFocus();
        grid->setCurrentIndex(m_ui->model(2)->index(4, 5));
        typeIntoCell(grid, u"NEW"_qs);
        // The editor is still open here, and the typed text alone already marks the archive
        // modified.
        QVERIFY(grid->isEditing());
        QVERIFY(m_ui->window->buildArchiveText().contains("\t" + g(u"哈尔滨轴承") + "\tNEW\t[&0&]"));
        QVERIFY(m_ui->window->archiveModified());
    }

    // The edit below makes the archive modified, so the failed save can be seen to leave it
    // modified.
    void aFailedWriteSendsNothingAndKeepsTheFile()
    {
        m_ui->openDevice("device.h");
        userEdits(2, 1, 1, u"变频电机"_qs);
        // A folder takes the cache file's place: the file cannot be replaced.
        const QString folder = m_ui->cachePath();
        // Replacing the cache file with a directory of the same path makes the write impossible.
        // ignoreMessage also fails the test unless the "archive not saved" warning is logged.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"archive not saved"_qs));
        m_ui->window->saveArchive();
        // A failed write sends no upload and queues none. The directory is left in place, and the
        // only prompt carries the kStop flags.
        QVERIFY(m_ui->sender.sent.isEmpty());
        QVERIFY(m_ui->archives->pendingUploads().isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        // The user is told, and the edits stay in the window.
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QVERIFY(m_ui->prompter.shown()[0].text.startsWith(u"档案未能保存到本机"_qs));
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kStop);
        QCOMPARE(m_ui->cell(2, 1, 1), u"变频电机"_qs);
        QVERIFY(m_ui->window->archiveModified());
        // Nothing is left beside it either.
        QCOMPARE(QDir(m_ui->dir.filePath(u"buffer"_qs)).entryList(QDir::Files), QStringList{});
    }

    // Three cases for the password box. Leaving it at the shown text "xju" commits the stored
    // "1234", not the text in the box. A new text is committed through g(). An empty box commits
    // an empty field.
    void theEditBoxesAreCommittedWhenTheArchiveIsTaken_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("committed");
        QTest::newRow("mask keeps the password") << u"xju"_qs << QByteArray("1234");
        QTest::newRow("new password") << u"新密码9"_qs << g(u"新密码9");
        QTest::newRow("empty password") << QString() << QByteArray();
    }
    void theEditBoxesAreCommittedWhenTheArchiveIsTaken()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, committed);
        m_ui->openDevice("device.h");
        edit(1)->setText(u"12"_qs);
        edit(2)->setText(u"全部"_qs);
        edit(3)->setText(password);
        m_ui->window->show();
        // Taking the archive for index entry 1 commits all three boxes into the window's device
        // and into that index entry. Entries 0 and 2 stay as they were, and nothing is sent.
        m_ui->window->onArchiveTaken(m_ui->client->session.deviceIndex().entry(1));
        const DeviceEntry& device = m_ui->window->archive().device;
        QCOMPARE(device.field(DeviceField::ComponentsShown), QByteArray("12"));
        QCOMPARE(device.field(DeviceField::ChangesShown), g(u"全部"));
        QCOMPARE(device.field(DeviceField::ViewPassword), committed);
        const DeviceIndex& index = m_ui->client->session.deviceIndex();
        QCOMPARE(index.field(1, DeviceField::ComponentsShown), "12");
        QCOMPARE(index.field(1, DeviceField::ChangesShown), g(u"全部"));
        QCOMPARE(index.field(1, DeviceField::ViewPassword), committed);
        QCOMPARE(index.field(0, DeviceField::ComponentsShown), "1");
        QCOMPARE(index.field(2, DeviceField::ViewPassword), "pw");
        QVERIFY(m_ui->sender.sent.isEmpty());
    }

    // The index is replaced by one holding only device 200, so device 101 has no entry in it.
    void aDeviceMissingFromTheIndexIsCommittedIntoTheWindowsDeviceOnly()
    {
        m_ui->openDevice("device.h");
        m_ui->client->session.replaceDeviceIndex(DeviceIndex::FromReply("200\tz\tN-200\t1\t1\tpw\tp\r\n"));
        edit(1)->setText(u"8"_qs);
        // The save commits box 1 into the window's device while the lone index entry keeps "1",
        // and the upload is still sent once.
        m_ui->window->saveArchive();
        QCOMPARE(m_ui->window->archive().device.field(DeviceField::ComponentsShown), "8");
        QCOMPARE(m_ui->client->session.deviceIndex().field(0, DeviceField::ComponentsShown), "1");
        QCOMPARE(m_ui->sender.sent.size(), 1);
    }

    // Without a connection the edits are written to the cache but not uploaded: the user is told,
    // the window stays changed, and closing asks; a "yes" then keeps the window open as well.
    void aSaveWithoutAConnectionIsToldAndKeepsTheChanges()
    {
        // Without a connection, the save writes the cache file and its ".unsent" marker, warns
        // with kWarning, and leaves the window modified.
        m_ui->openDevice("device.h");
        userEdits(2, 1, 1, u"变频电机"_qs);
        m_ui->sender.connected = false;
        QTest::mouseClick(button(u"按钮_保存"), Qt::LeftButton);
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QVERIFY(m_ui->prompter.shown()[0].text.startsWith(u"与服务器未连接,修改未上传"_qs));
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kWarning);
        QVERIFY(m_ui->window->archiveModified());
        QFile file(m_ui->cachePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(g(u"变频电机")));
        QVERIFY(QFileInfo::exists(m_ui->cachePath() + u".unsent"_qs));

        // Answering yes at close saves again, which shows the same warning, so three prompts are
        // shown and the window stays open while the upload is still unsent.
        m_ui->prompter.script({box::kAnswerYes});
        QTest::mouseClick(button(u"按钮1"), Qt::LeftButton);
        QCOMPARE(m_ui->prompter.shown().size(), 3); // the question, then the same warning
        QCOMPARE(m_ui->prompter.shown()[1].text, u"是否保存对\"离心泵\"的更改？"_qs);
        QCOMPARE(m_ui->prompter.shown()[2].text, m_ui->prompter.shown()[0].text);
        QVERIFY(m_ui->window->isVisible());
    }

    // Every user who may save is asked, by the close button and by the title bar's close box
    // alike, about the window's own device.
    void closeAsksAboutChanges_data()
    {
        // The columns are the user level logged in, whether the window's close() is used instead
        // of the close button, the scripted answer, and whether the window should end up closed
        // and an upload be sent.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes saves and closes") << 999999 << false << box::kAnswerYes << true << true;
        QTest::newRow("no closes") << 999999 << false << box::kAnswerNo << true << false;
        QTest::newRow("cancel stays") << 999999 << false << box::kAnswerCancel << false << false;
        QTest::newRow("unit staff, yes") << 10001 << false << box::kAnswerYes << true << true;
        QTest::newRow("department head, cancel") << 10000 << false << box::kAnswerCancel << false << false;
        QTest::newRow("close box, yes") << 10001 << true << box::kAnswerYes << true << true;
        QTest::newRow("close box, cancel") << 999999 << true << box::kAnswerCancel << false << false;
    }
    void closeAsksAboutChanges()
    {
        QFETCH(int, level);
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        // Logging in before opening the device gives the window the level under test for the whole
        // run.
        m_ui->client->session.logIn(g(u"用户"), level);
        m_ui->openDevice("device.h");
        m_ui->window->show();
        userEdits(3, 2, 2, u"更换机械密封及轴套"_qs);
        m_ui->prompter.script({answer});
        if (closeBox)
            m_ui->window->close(); // what the title bar's close box asks
        else
            QTest::mouseClick(button(u"按钮1"), Qt::LeftButton);
        // Each case shows exactly one question, naming the device record's first value, with the
        // same flags value whatever the answer.
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, u"是否保存对\"离心泵\"的更改？"_qs);
        QCOMPARE(m_ui->prompter.shown()[0].flags, 51);
        QCOMPARE(m_ui->window->isVisible(), !closed);
        // A save sends one upload and writes the edited text to the cache file. The other answers
        // send nothing and leave the file without that text.
        QCOMPARE(m_ui->sender.sent.size(), saved ? 1 : 0);
        QFile file(m_ui->cachePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().contains(g(u"更换机械密封及轴套")), saved);
        // Cancel keeps the edit in its cell and the archive modified.
        if (!closed) {
            QCOMPARE(m_ui->cell(3, 2, 2), u"更换机械密封及轴套"_qs);
            QVERIFY(m_ui->window->archiveModified());
        }
        // The window stays bound to its device.
        QCOMPARE(m_ui->window->archive().cachePath, m_ui->cachePath());
    }

    // A yes at close whose save fails keeps the window open with the edit intact. A second prompt
    // gives the reason, and the expected warning must be logged.
    void aFailedSaveOnCloseKeepsTheWindowOpen()
    {
        m_ui->openDevice("device.h");
        userEdits(1, 3, 1, u"IS80-65-200"_qs);
        QVERIFY(QFile::remove(m_ui->cachePath()));
        QVERIFY(QDir().mkpath(m_ui->cachePath())); // the cache file cannot be replaced
        m_ui->prompter.script({box::kAnswerYes});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"archive not saved"_qs));
        QTest::mouseClick(button(u"按钮1"), Qt::LeftButton);
        QCOMPARE(m_ui->prompter.shown().size(), 2); // the question, then why the save failed
        QVERIFY(m_ui->prompter.shown()[1].text.startsWith(u"档案未能保存到本机"_qs));
        QVERIFY(m_ui->window->isVisible());
        QCOMPARE(m_ui->window->recordCell(3, 1), u"IS80-65-200"_qs);
    }

    // Close asks nothing in three cases: with no edit, for the auditor level even after an edit,
    // and after an edit that a save has since cleared.
    void closeAsksNothing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no change") << 999999 << false << false;
        QTest::newRow("auditor, who saves nothing") << 888888 << true << false;
        QTest::newRow("saved since") << 999999 << true << true;
    }
    void closeAsksNothing()
    {
        QFETCH(int, level);
        QFETCH(bool, edited);
        QFETCH(bool, saved);
        m_ui->client->session.logIn(g(u"用户"), level);
        m_ui->openDevice("device.h");
        if (edited)
            userEdits(2, 1, 4, u"卧龙"_qs);
        if (saved)
            m_ui->window->saveArchive();
        QTest::mouseClick(button(u"按钮1"), Qt::LeftButton);
        QVERIFY(m_ui->prompter.shown().isEmpty());
        // With no question, close hides the window straight away.
        QVERIFY(!m_ui->window->isVisible());
    }

    // A row appended or deleted is an edit: closing asks about it.
    void rowsAppendedOrDeletedCountAsChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("appended") << u"插入行(&E)"_qs;
        QTest::newRow("deleted") << u"删除行(&D)"_qs;
    }
    // The grid 3 context menu and its actions are found by object name, and triggering an action
    // changes the rows without going through setData.
    void rowsAppendedOrDeletedCountAsChanges()
    {
        QFETCH(QString, action);
        m_ui->openDevice("device.h");
        m_ui->window->show();
        QMenu* menu = m_ui->window->findChild<QMenu*>(u"右键高表3"_qs);
        menu->findChild<QAction*>(action)->trigger();
        QVERIFY(m_ui->window->archiveModified());
        // Cancel at the question keeps the window visible, which shows the row change was counted
        // as an edit.
        m_ui->prompter.script({box::kAnswerCancel});
        m_ui->window->close();
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, u"是否保存对\"离心泵\"的更改？"_qs);
        QVERIFY(m_ui->window->isVisible());
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ArchiveWindowTest)
#include "ArchiveWindowTest.moc"
