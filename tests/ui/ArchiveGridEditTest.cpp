// Editing in the archive window's grids: which cells may be edited, the locked first row of
// the record, typing and double clicks, appending and deleting table rows, the row menus.
#include "ArchiveUiFixture.h"
#include "TypeText.h"
#include "base/Prompter.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

using namespace korvane;

// Grid 1 is the record, and grids 2 and 3 are the tables. Each test starts from the device opened
// in init() and reads its results back through the models, the window and the fixture's prompter.
class ArchiveGridEditTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchiveUi> m_ui;

    // Asks the model rather than the view, so it reports the rule even for cells the view never
    // shows.
    bool editable(int grid, int row, int column)
    {
        return m_ui->model(grid)->flags(m_ui->model(grid)->index(row, column)) & Qt::ItemIsEditable;
    }
    QPoint cellCenter(int grid, int row, int column)
    {
        // The point is in viewport coordinates, as the mouse helpers expect.
        return m_ui->grid(grid)->visualRect(m_ui->model(grid)->index(row, column)).center();
    }
    void click(int grid, int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(m_ui->grid(grid)->viewport(), Qt::LeftButton, modifiers, cellCenter(grid, row, column));
    }
    // A press on the fixed row's cell, which stands in the header.
    void clickHeading(int grid, int column, int offset = 0)
    {
        QHeaderView* header = m_ui->grid(grid)->horizontalHeader();
        // A non-negative offset is measured from the section's centre, a negative one back from
        // its right edge. For a section at 70 with width 140, offset 0 gives x 140 and offset -2
        // gives x 208.
        const int x = offset >= 0 ? header->sectionViewportPosition(column) + header->sectionSize(column) / 2 + offset
                                  : header->sectionViewportPosition(column) + header->sectionSize(column) + offset;
        // The press goes to the header's own viewport, at its vertical middle.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    void doubleClick(int grid, int row, int column)
    {
        // What a double click delivers: press, release, double click, release.
        QWidget* viewport = m_ui->grid(grid)->viewport();
        const QPoint at = cellCenter(grid, row, column);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    QLineEdit* openEditor(int grid)
    {
        // Null when no editor is open or the current cell's editor is not a QLineEdit; callers
        // check this with QVERIFY.
        ArchiveGridView* view = m_ui->grid(grid);
        return view->isEditing() ? qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex())) : nullptr;
    }
    QMenu* menu(int grid)
    {
        // The row menu is found by its object name plus the grid number, e.g. 右键高表3 for grid 3.
        return m_ui->grid(grid)->findChild<QMenu*>(QStringLiteral(u"右键高表") + QString::number(grid));
    }
    QAction* menuItem(int grid, const char16_t* caption)
    {
        // Actions are looked up by an object name equal to their caption, so the caption doubles
        // as the key.
        return menu(grid)->findChild<QAction*>(QString::fromUtf16(caption));
    }
    // Right-clicks a cell and returns whether the menu offers "删除行(&D)"; the menu is closed again.
    bool deleteOffered(int grid, int row, int column)
    {
        QTest::mousePress(m_ui->grid(grid)->viewport(), Qt::RightButton, {}, cellCenter(grid, row, column));
        QTest::mouseRelease(m_ui->grid(grid)->viewport(), Qt::RightButton, {}, cellCenter(grid, row, column));
        const bool shown = menu(grid)->isVisible();
        const bool offered = menuItem(grid, u"删除行(&D)")->isVisible();
        const bool insertOffered = menuItem(grid, u"插入行(&E)")->isVisible();
        menu(grid)->close();
        // True only when the menu opened and offers both insert and delete; insert is expected
        // wherever the menu appears.
        return shown && insertOffered && offered;
    }
    void focusCell(int grid, int row, int column)
    {
        // Focus is set first so that the following key clicks are delivered to the grid.
        m_ui->grid(grid)->setFocus();
        m_ui->grid(grid)->setCurrentIndex(m_ui->model(grid)->index(row, column));
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<ArchiveUi>();
        // A fixed clock makes the date written into appended change rows predictable.
        m_ui->window->setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 30)); });
        m_ui->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_ui->window.get()));
        m_ui->window->activateWindow();
        // Every test starts from this device, counting the title row: grid 2 has five rows and
        // grid 3 has six.
        m_ui->openDevice("device.h");
    }
    void cleanup() { m_ui.reset(); }

    void recordNamesAreEditableOnlyWhenEmpty()
    {
        // Column 0 holds names and column 1 holds values: a filled name is locked, its value is
        // not.
        QVERIFY(!editable(1, 2, 0));
        QVERIFY(editable(1, 2, 1));
        m_ui->window->loadArchive(QStringLiteral(KORVANE_TEST_DATA_DIR "/archive/blank-cells.h"));
        QVERIFY(editable(1, 1, 1));
        QVERIFY(!editable(1, 1, 0));
        // A name emptied in the file: the cell may be named.
        QFile file(m_ui->cachePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(g(u"名称\t\t编号\r\n泵\tx\tA1"));
        file.close();
        m_ui->window->loadArchive(m_ui->cachePath());
        QVERIFY(editable(1, 1, 0));
        QVERIFY(!editable(1, 2, 0));
    }

    void theRecordsFirstRowIsLockedUntilItsValueIsClicked()
    {
        ArchiveGridModel* record = m_ui->model(1);
        QCOMPARE(record->fixedRows(), 1);
        QVERIFY(!editable(1, 0, 1));
        // A press on the name column's heading leaves the row locked; only the value column
        // unlocks it.
        clickHeading(1, 0);
        QCOMPARE(record->fixedRows(), 1);
        // At the column's right edge the press resizes the column instead.
        clickHeading(1, 1, -2);
        QCOMPARE(record->fixedRows(), 1);
        clickHeading(1, 1);
        // Once unlocked, row 0 becomes an ordinary shown row and the header that stood in for it
        // is hidden.
        QCOMPARE(record->fixedRows(), 0);
        QVERIFY(editable(1, 0, 1));
        QVERIFY(!m_ui->grid(1)->isRowHidden(0));
        QVERIFY(!m_ui->grid(1)->horizontalHeader()->isVisible());

        // Renaming the device locks the row again.
        doubleClick(1, 0, 1);
        QLineEdit* editor = openEditor(1);
        QVERIFY(editor);
        clearText(editor);
        typeText(editor, u"离心泵（备用）"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        // Polled, since the editor may close only after the key click returns.
        QTRY_VERIFY(!m_ui->grid(1)->isEditing());
        QCOMPARE(m_ui->window->recordCell(0, 1), u"离心泵（备用）"_qs);
        QCOMPARE(record->fixedRows(), 1);
        QVERIFY(m_ui->grid(1)->isRowHidden(0));
        // Locked again, the header shows the new name.
        QCOMPARE(record->headerData(1, Qt::Horizontal).toString(), u"离心泵（备用）"_qs);
        QVERIFY(m_ui->window->archiveModified());
    }

    void anyRecordChangeLocksTheFirstRow()
    {
        clickHeading(1, 1);
        QCOMPARE(m_ui->model(1)->fixedRows(), 0);
        focusCell(1, 5, 1);
        typeIntoCell(m_ui->grid(1), u"2023-7-1"_qs);
        // The editor is open after typing, so Return commits the value.
        QTest::keyClick(openEditor(1), Qt::Key_Return);
        QTRY_COMPARE(m_ui->window->recordCell(5, 1), u"2023-7-1"_qs);
        QCOMPARE(m_ui->model(1)->fixedRows(), 1);
        // Loading locks it as well.
        clickHeading(1, 1);
        QCOMPARE(m_ui->model(1)->fixedRows(), 0);
        // Reloading the cache locks the row again and leaves the archive unmodified.
        m_ui->window->loadArchive(m_ui->cachePath());
        QCOMPARE(m_ui->model(1)->fixedRows(), 1);
        QVERIFY(!m_ui->window->archiveModified());
    }

    void tablesEditDataCellsOnly_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("allowed");
        // In both tables the title row and the serial column are read-only, while data cells up to
        // the last one at row 4, column 4 are editable.
        for (int grid : {2, 3}) {
            const QByteArray name = "grid " + QByteArray::number(grid);
            QTest::newRow(name + " title") << grid << 0 << 2 << false;
            QTest::newRow(name + " serial") << grid << 3 << 0 << false;
            QTest::newRow(name + " data") << grid << 3 << 1 << true;
            QTest::newRow(name + " last data") << grid << 4 << 4 << true;
        }
    }
    void tablesEditDataCellsOnly()
    {
        QFETCH(int, grid);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, allowed);
        QCOMPARE(editable(grid, row, column), allowed);
        // Typing into a cell edits it only where that is allowed, and never moves the cursor.
        focusCell(grid, row, column);
        const QString before = m_ui->cell(grid, row, column);
        typeIntoCell(m_ui->grid(grid), u"Q7"_qs);
        // Only an editable cell opens an editor on typing; elsewhere the typed text is dropped.
        QCOMPARE(m_ui->grid(grid)->isEditing(), allowed);
        if (allowed)
            QTest::keyClick(openEditor(grid), Qt::Key_Return);
        QTRY_VERIFY(!m_ui->grid(grid)->isEditing());
        QCOMPARE(m_ui->cell(grid, row, column), allowed ? u"Q7"_qs : before);
        QCOMPARE(m_ui->window->archiveModified(), allowed);
        // Row 0 is skipped because the title row can never be the current row.
        if (row > 0)
            QCOMPARE(m_ui->grid(grid)->currentIndex(), m_ui->model(grid)->index(row, column));
    }

    void doubleClickEditsAndSeparatorsStayOut()
    {
        doubleClick(3, 2, 2);
        QLineEdit* editor = openEditor(3);
        QVERIFY(editor);
        // A double click opens the editor with the cell's current text.
        QCOMPARE(editor->text(), u"更换机械密封"_qs);
        QTest::keyClick(editor, Qt::Key_End);
        pasteText(editor, u"\t及\r\n轴套"_qs);
        // The tab and CRLF from the clipboard are dropped, and the text around them is joined.
        QCOMPARE(editor->text(), u"更换机械密封及轴套"_qs);
        typeText(editor, u"[&0&]"_qs);
        // Of the typed characters, the test expects every one except the final closing bracket to
        // be kept.
        QCOMPARE(editor->text(), u"更换机械密封及轴套[&0&"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m_ui->cell(3, 2, 2), u"更换机械密封及轴套[&0&"_qs);
        QVERIFY(m_ui->window->archiveModified());
    }

    void theFirstRowCannotBeSelected()
    {
        clickHeading(2, 2);
        QVERIFY(m_ui->grid(2)->selectionModel()->selectedIndexes().isEmpty());
        // Nor reached from the row below.
        focusCell(2, 1, 2);
        QTest::keyClick(m_ui->grid(2), Qt::Key_Up);
        QCOMPARE(m_ui->grid(2)->currentIndex(), m_ui->model(2)->index(1, 2));
        click(2, 1, 2);
        QCOMPARE(m_ui->grid(2)->selectionModel()->selectedIndexes(), QModelIndexList{m_ui->model(2)->index(1, 2)});
    }

    void appendedRowsAreNumberedAndChangeRecordsDated()
    {
        // Filling the last cell of grid 2's last row completes that row, which appending requires.
        m_ui->model(2)->setCellText(4, 5, g(u"钢制"));
        menuItem(3, u"插入行(&E)")->trigger();
        QCOMPARE(m_ui->model(3)->rowCount(), 7);
        QCOMPARE(m_ui->cell(3, 6, 0), u"6"_qs);
        // A change record's new row gets its serial number and the clock's date, and its text
        // cells start empty.
        QCOMPARE(m_ui->cell(3, 6, 1), u"2026-3-5"_qs);
        QCOMPARE(m_ui->cell(3, 6, 2), QString());

        menuItem(2, u"插入行(&E)")->trigger();
        QCOMPARE(m_ui->model(2)->rowCount(), 6);
        QCOMPARE(m_ui->cell(2, 5, 0), u"5"_qs);
        // A component row is numbered but not dated.
        QCOMPARE(m_ui->cell(2, 5, 1), QString());
        // An appended row is an edit: closing asks about it.
        QVERIFY(m_ui->window->archiveModified());
        QVERIFY(m_ui->prompter.shown().isEmpty());
    }

    void theFirstAppendedRowUnderATitleIsNumberOne()
    {
        m_ui->window->loadArchive(QStringLiteral(KORVANE_TEST_DATA_DIR "/archive/title-only.h"));
        // Only the title row is loaded, so numbering starts from one.
        QCOMPARE(m_ui->model(2)->rowCount(), 1);
        menuItem(2, u"插入行(&E)")->trigger();
        QCOMPARE(m_ui->model(2)->rowCount(), 2);
        QCOMPARE(m_ui->cell(2, 1, 0), u"1"_qs);
    }

    void anIncompleteLastRecordIsNotFollowedByANewOne()
    {
        menuItem(3, u"插入行(&E)")->trigger();
        // The second append finds the row just added still empty, so it is refused with one stop
        // prompt.
        menuItem(3, u"插入行(&E)")->trigger();
        QCOMPARE(m_ui->model(3)->rowCount(), 7);
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, u"请将最后一条记录填写完整后在试"_qs);
        QCOMPARE(m_ui->prompter.shown()[0].flags, box::kStop);
    }

    void enterAtTheLastCellAppendsARow()
    {
        focusCell(2, 4, 5);
        // setData fills the last cell without opening an editor, so Return goes to the grid
        // itself.
        m_ui->model(2)->setData(m_ui->model(2)->index(4, 5), u"钢制"_qs);
        QTest::keyClick(m_ui->grid(2), Qt::Key_Return);
        QCOMPARE(m_ui->model(2)->rowCount(), 6);
        QCOMPARE(m_ui->cell(2, 5, 0), u"5"_qs);
        // The cursor lands in column 1 of the new row, past the serial number.
        QCOMPARE(m_ui->grid(2)->currentIndex(), m_ui->model(2)->index(5, 1));
        // The new row's last cell is empty: Enter there explains instead.
        focusCell(2, 5, 5);
        QTest::keyClick(m_ui->grid(2), Qt::Key_Enter);
        // Return in the new row's empty last cell appends nothing and shows one prompt.
        QCOMPARE(m_ui->model(2)->rowCount(), 6);
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        // In a change record the cursor skips the date.
        focusCell(3, 5, 4);
        QTest::keyClick(m_ui->grid(3), Qt::Key_Return);
        QCOMPARE(m_ui->cell(3, 6, 1), u"2026-3-5"_qs);
        // In grid 3, column 1 holds the date, so the cursor moves on to column 2.
        QCOMPARE(m_ui->grid(3)->currentIndex(), m_ui->model(3)->index(6, 2));
    }

    // Typing into the last cell and pressing Enter once both keeps the text and appends a row,
    // as a user expects (the open editor must not swallow the first press).
    void oneEnterInTheLastCellsEditorCommitsAndAppends()
    {
        focusCell(2, 4, 5);
        // The editor stays open holding St-45; a single Return must both commit it and append.
        typeIntoCell(m_ui->grid(2), u"St-45"_qs);
        QLineEdit* editor = openEditor(2);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m_ui->model(2)->rowCount(), 6);
        QCOMPARE(m_ui->cell(2, 4, 5), u"St-45"_qs);
        QCOMPARE(m_ui->cell(2, 5, 0), u"5"_qs);
        QVERIFY(!m_ui->grid(2)->isEditing());
        QCOMPARE(m_ui->grid(2)->currentIndex(), m_ui->model(2)->index(5, 1));
        QVERIFY(m_ui->prompter.shown().isEmpty());
    }

    void enterElsewhereAppendsNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Neither position is the last cell of grid 3, which sits at row 5, column 4.
        QTest::newRow("last row, other column") << 5 << 3;
        QTest::newRow("last column, other row") << 4 << 4;
    }
    void enterElsewhereAppendsNothing()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        focusCell(3, row, column);
        QTest::keyClick(m_ui->grid(3), Qt::Key_Return);
        QCOMPARE(m_ui->model(3)->rowCount(), 6);
        QVERIFY(m_ui->prompter.shown().isEmpty());
    }

    void enterWithASelectionEndingAtTheLastCellAppends()
    {
        click(3, 4, 3);
        // The selection spans rows 4 and 5 and ends at the last cell. startRow shows that the
        // shift-click extended the selection rather than starting a new one.
        click(3, 5, 4, Qt::ShiftModifier);
        QCOMPARE(m_ui->grid(3)->selection().startRow, 4);
        QTest::keyClick(m_ui->grid(3), Qt::Key_Return);
        QCOMPARE(m_ui->model(3)->rowCount(), 7);
    }

    void deleteIsOfferedOnlyOnTheLastRow()
    {
        QVERIFY(deleteOffered(3, 5, 2));
        // Row 3 is not the last row, so delete is not offered there.
        QVERIFY(!deleteOffered(3, 3, 2));
        // Two rows selected, the last among them.
        click(3, 4, 2);
        click(3, 5, 2, Qt::ShiftModifier);
        // The selection reaches into row 4 as well as the last row, so delete is withheld.
        QVERIFY(!deleteOffered(3, 5, 2));
        // Several cells of the last row: offered, and the last row goes.
        click(3, 5, 1);
        click(3, 5, 3, Qt::ShiftModifier);
        QVERIFY(deleteOffered(3, 5, 2));
        QCOMPARE(m_ui->grid(3)->selection().endColumn, 3);
        menuItem(3, u"删除行(&D)")->trigger();
        QCOMPARE(m_ui->model(3)->rowCount(), 5);
        // Row 4 of grid 3 is now the last row, and its text is what remains.
        QCOMPARE(m_ui->cell(3, 4, 2), u"叶轮动平衡校正"_qs);
        QVERIFY(m_ui->window->archiveModified()); // a deleted row is an edit too
    }

    void deleteTakesTheLastRowWhateverTheCursorButNeverTheTitles()
    {
        focusCell(2, 1, 1);
        // Six triggers are applied to four data rows. The cursor on row 1 does not decide which
        // row goes, and the surplus triggers leave the title row in place.
        for (int n = 0; n < 6; ++n)
            menuItem(2, u"删除行(&D)")->trigger();
        QCOMPARE(m_ui->model(2)->rowCount(), 1);
        QCOMPARE(m_ui->cell(2, 0, 1), u"部件名称"_qs);
        // The removed rows are gone from the text the archive would save, not only from the model.
        QVERIFY(!m_ui->window->buildArchiveText().contains(g(u"卧龙电驱")));
    }

    void aRightPressOnTheTitleRowOpensTheRowMenu_data()
    {
        QTest::addColumn<int>("grid");
        QTest::newRow("components") << 2;
        QTest::newRow("changes") << 3;
    }
    void aRightPressOnTheTitleRowOpensTheRowMenu()
    {
        QFETCH(int, grid);
        QHeaderView* header = m_ui->grid(grid)->horizontalHeader();
        // The right press lands in the middle of column 1's heading, which stands for the title
        // row.
        const QPoint middle(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::RightButton, {}, middle);
        QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, middle);
        QVERIFY(menu(grid)->isVisible());
        QVERIFY(menuItem(grid, u"插入行(&E)")->isVisible());
        menu(grid)->close();
    }

    void theMenuKeyOpensTheRowMenu()
    {
        focusCell(2, 4, 2);
        // A keyboard context menu event carries no position. The menu opens for the current cell,
        // here on grid 2's last row, so delete is shown.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(m_ui->grid(2), &event);
        QVERIFY(menu(2)->isVisible());
        QVERIFY(menuItem(2, u"删除行(&D)")->isVisible());
        menu(2)->close();
    }
};

QTEST_MAIN(ArchiveGridEditTest)
#include "ArchiveGridEditTest.moc"
