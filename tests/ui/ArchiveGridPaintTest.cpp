// The archive grids draw their cells themselves (one text layout per cell): the same grids,
// rendered once with that drawing and once with QStyledItemDelegate's, must give the same
// pixels, for a left-aligned and a centred grid with Chinese, ASCII, empty, blank, just
// fitting and too wide cells, a selected row and a current cell, in an active, an inactive and a
// disabled window.
#include "TestText.h"
#include "ui/archive/ArchiveGridDelegate.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"

#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using namespace korvane;

namespace {

// Counts the cells that went the default way (QStyledItemDelegate::paint fills every cell's
// option through initStyleOption; the grid's own drawing does not).
class CountingDelegate : public ArchiveGridDelegate
{
public:
    using ArchiveGridDelegate::ArchiveGridDelegate;
    mutable int defaultCells = 0;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        ++defaultCells;
        ArchiveGridDelegate::initStyleOption(option, index);
    }
};

// Rows of a grid as UTF-16 texts; row 0 is the heading.
using Rows = QList<QStringList>;

ArchiveGridModel* makeModel(const Rows& rows, Qt::Alignment alignment, QObject* parent)
{
    auto* model = new ArchiveGridModel(int(rows.size()), int(rows[0].size()), alignment, parent);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            model->setCellText(r, c, gbk::encode(rows[r][c]));
    return model;
}

// How many pixels differ, and where.
QString difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                where |= QRect(x, y, 1, 1);
            }
    return count == 0 ? QString()
                      : QStringLiteral("%1 pixels differ within (%2,%3 %4×%5)")
                            .arg(count)
                            .arg(where.x())
                            .arg(where.y())
                            .arg(where.width())
                            .arg(where.height());
}

} // namespace

class ArchiveGridPaintTest : public QObject
{
    Q_OBJECT

    static constexpr int kLeftGrid = 0;
    static constexpr int kCentredGrid = 1;

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_otherWindow;
    ArchiveGridView* m_grids[2] = {};
    CountingDelegate* m_delegates[2] = {};

    static QString tooWide() { return QStringLiteral(u"更换轴承并加注润滑脂，第12次 bearing replaced and greased"); }
    static QString fitting() { return QStringLiteral(u"M7N-5 密封"); }

    // Renders both grids side by side, as they are now.
    QImage render() { return m_window->grab().toImage(); }
    QImage renderDefault()
    {
        useOwnDrawing(false);
        const QImage image = render();
        useOwnDrawing(true);
        return image;
    }
    void useOwnDrawing(bool own)
    {
        for (int n : {kLeftGrid, kCentredGrid}) {
            if (own)
                m_grids[n]->setItemDelegate(m_delegates[n]);
            else
                m_grids[n]->setItemDelegate(new QStyledItemDelegate(m_grids[n]));
        }
    }

private slots:
    void initTestCase()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(50, 50, 660, 190);
        // Text and selection colours that differ between the active, inactive and disabled
        // groups, so that a cell drawn with the wrong group shows.
        QPalette palette = m_window->palette();
        const struct
        {
            QPalette::ColorGroup group;
            QColor text, highlight, highlightedText;
        } colours[] = {
            {QPalette::Active, Qt::black, QColor(0x30, 0x8c, 0xc6), Qt::white},
            {QPalette::Inactive, QColor(0x60, 0x20, 0x20), QColor(0xc0, 0xc0, 0x80), QColor(0x20, 0x20, 0x90)},
            {QPalette::Disabled, QColor(0x90, 0x90, 0x90), QColor(0x80, 0xa0, 0x80), QColor(0xe0, 0xe0, 0x40)}};
        for (const auto& c : colours) {
            palette.setColor(c.group, QPalette::Text, c.text);
            palette.setColor(c.group, QPalette::Highlight, c.highlight);
            palette.setColor(c.group, QPalette::HighlightedText, c.highlightedText);
        }
        m_window->setPalette(palette);
        const Rows left = {
            {u"名称"_qs, u"内容"_qs},
            {u"设备名称"_qs, u"离心泵"_qs},
            {u"Model"_qs, u"LXB-2024-017"_qs},
            {u"备注"_qs, QString()},
            {u"变更"_qs, tooWide()},
            {u"x"_qs, u"W"_qs},
            {u"安装位置"_qs, u"二号车间 B-3 north wall"_qs},
        };
        const Rows centred = {
            {u"序号"_qs, u"部件名称"_qs, u"规格型号"_qs, u"数量"_qs, u"窄"_qs, u"生产厂家"_qs, u"型号"_qs},
            {u"1"_qs, u"机械密封"_qs, fitting(), u"2"_qs, u"8"_qs, u"宁波密封件厂"_qs, fitting()},
            {u"2"_qs, u"Bearing 6205"_qs, fitting(), QString(), u"12"_qs, tooWide(), fitting()},
            {u"3"_qs, QString(), fitting(), u"10"_qs, u"x"_qs, u"Ningbo Seal Works"_qs, fitting()},
            {u"4"_qs, u"轴承"_qs, u"6205-2RS"_qs, u"4"_qs, u" "_qs, u"SKF"_qs, u"  "_qs},
        };
        ArchiveGridModel* models[2] = {makeModel(left, Qt::AlignLeft, m_window.get()),
                                       makeModel(centred, Qt::AlignHCenter, m_window.get())};
        for (int n : {kLeftGrid, kCentredGrid}) {
            m_grids[n] = new ArchiveGridView(models[n], m_window.get());
            m_delegates[n] = new CountingDelegate(m_grids[n]);
            m_grids[n]->setItemDelegate(m_delegates[n]);
        }
        m_grids[kLeftGrid]->setGeometry(0, 0, 230, 190);
        m_grids[kLeftGrid]->setColumnWidths({70, 140});
        m_grids[kCentredGrid]->setGeometry(235, 0, 425, 190);
        // Column 2 is just wide enough for its widest text, with the cell margins (3 px either
        // side in the styles drawn here) and the grid line; column 6, one pixel narrower, elides
        // it. Column 4 is narrower than the margins alone.
        const int fit = int(std::ceil(QFontMetricsF(m_grids[kCentredGrid]->font()).horizontalAdvance(fitting()))) + 7;
        m_grids[kCentredGrid]->setColumnWidths({30, 76, fit, 36, 4, 100, fit - 1});

        // A selected row in each grid.
        for (int n : {kLeftGrid, kCentredGrid}) {
            ArchiveGridModel* model = m_grids[n]->gridModel();
            m_grids[n]->selectionModel()->select(
                QItemSelection(model->index(2, 0), model->index(2, model->columnCount() - 1)),
                QItemSelectionModel::Select);
        }
        m_otherWindow = std::make_unique<QWidget>();
        m_otherWindow->setGeometry(800, 50, 100, 100);

        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The too wide cells really are too wide, and the fitting one fits.
        QVERIFY(m_grids[kLeftGrid]->fontMetrics().horizontalAdvance(tooWide()) > 140);
    }
    void cleanupTestCase()
    {
        m_otherWindow.reset();
        m_window.reset();
    }

    void ownDrawingLooksLikeTheDefault_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("focusGrid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("state");
        // Both styles that draw item view items as QCommonStyle does and are built everywhere.
        for (const QString& style : {u"Fusion"_qs, u"Windows"_qs}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(style + u": "_qs + QString::fromLatin1(name))) << style;
            };
            row("current cell in the left grid") << kLeftGrid << 1 << 1 << u"active"_qs;
            row("current cell on the elided one") << kLeftGrid << 4 << 1 << u"active"_qs;
            row("current cell in the selected row") << kCentredGrid << 2 << 1 << u"active"_qs;
            row("current empty cell") << kCentredGrid << 3 << 1 << u"active"_qs;
            row("just fitting current cell") << kCentredGrid << 1 << 2 << u"active"_qs;
            row("a pixel too narrow current cell") << kCentredGrid << 3 << 6 << u"active"_qs;
            row("inactive window") << kCentredGrid << 2 << 5 << u"inactive"_qs;
            row("disabled grids") << kLeftGrid << 2 << 1 << u"disabled"_qs;
        }
    }
    void ownDrawingLooksLikeTheDefault()
    {
        QFETCH(QString, style);
        QFETCH(int, focusGrid);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, state);

        std::unique_ptr<QStyle> gridStyle(QStyleFactory::create(style));
        QVERIFY(gridStyle);
        for (ArchiveGridView* grid : m_grids)
            grid->setStyle(gridStyle.get());
        const auto restoreStyle = qScopeGuard([this] {
            for (ArchiveGridView* grid : m_grids)
                grid->setStyle(QApplication::style());
        });
        m_window->setEnabled(state != u"disabled"_qs);
        QWidget* active = state == u"inactive"_qs ? m_otherWindow.get() : m_window.get();
        active->show();
        active->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(active));
        ArchiveGridView* grid = m_grids[focusGrid];
        grid->selectionModel()->setCurrentIndex(grid->gridModel()->index(row, column), QItemSelectionModel::NoUpdate);
        if (state != u"disabled"_qs) {
            grid->setFocus();
            QTRY_VERIFY(grid->hasFocus() || state == u"inactive"_qs);
        }

        useOwnDrawing(true);
        m_delegates[kLeftGrid]->defaultCells = 0;
        m_delegates[kCentredGrid]->defaultCells = 0;
        const QImage own = render();
        // Every cell was drawn by the grid itself, none by the fallback.
        QCOMPARE(m_delegates[kLeftGrid]->defaultCells + m_delegates[kCentredGrid]->defaultCells, 0);
        useOwnDrawing(false);
        const QImage standard = render();
        useOwnDrawing(true);
        m_otherWindow->hide();

        const QString differs = difference(own, standard);
        if (!differs.isEmpty()) {
            const QString folder = QDir::temp().filePath(QStringLiteral("archive-grid-paint"));
            QDir().mkpath(folder);
            own.save(folder + QStringLiteral("/own.png"));
            standard.save(folder + QStringLiteral("/default.png"));
            QFAIL(qPrintable(differs + QStringLiteral("; both pictures are in ") + folder));
        }
    }

    // The drawing keeps laid out texts: after cells change, the model is reloaded and the font
    // changes (also to an underlined one), the grids still draw what the default draws.
    void changedCellsAndFontsAreDrawnAnew()
    {
        m_window->setEnabled(true);
        useOwnDrawing(true);
        render();
        ArchiveGridModel* left = m_grids[kLeftGrid]->gridModel();
        ArchiveGridModel* centred = m_grids[kCentredGrid]->gridModel();
        const CellGrid leftCells = left->grid();
        const CellGrid centredCells = centred->grid();
        left->setCellText(1, 1, g(u"离心泵 二号"));
        centred->reload([&](CellGrid& grid) {
            grid = centredCells;
            grid.setCell(1, 1, g(u"机械密封 改"));
            grid.setCell(2, 5, g(u"宁波"));
        });
        QCOMPARE(difference(render(), renderDefault()), QString());

        const QFont font = m_window->font();
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() + 1.5);
        m_window->setFont(larger);
        QCOMPARE(difference(render(), renderDefault()), QString());
        // Underlined, a blank cell shows its line.
        larger.setUnderline(true);
        m_window->setFont(larger);
        QCOMPARE(difference(render(), renderDefault()), QString());

        m_window->setFont(font);
        left->reload([&](CellGrid& grid) { grid = leftCells; });
        centred->reload([&](CellGrid& grid) { grid = centredCells; });
    }

    // Fusion's item panel draws nothing in a cell that is not selected and has no background,
    // which lets the grid skip asking for it.
    void fusionItemPanelDrawsNothingInAPlainCell()
    {
        QStyle* style = m_grids[kLeftGrid]->style();
        if (std::strcmp(style->metaObject()->className(), "QFusionStyle") != 0)
            QSKIP("the style is not Fusion");
        QStyleOptionViewItem option;
        option.initFrom(m_grids[kLeftGrid]->viewport());
        option.rect = QRect(0, 0, 80, 22);
        option.text = u"离心泵"_qs;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.showDecorationSelected = true;
        const QStyle::State states[] = {
            QStyle::State_Enabled | QStyle::State_Active,
            QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus,
            QStyle::State_Enabled | QStyle::State_MouseOver,
            QStyle::State_None,
        };
        for (const QStyle::State state : states) {
            for (const bool alternate : {false, true}) {
                option.state = state;
                option.features.setFlag(QStyleOptionViewItem::Alternate, alternate);
                QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, m_grids[kLeftGrid]);
                painter.end();
                QImage empty(image.size(), image.format());
                empty.fill(Qt::transparent);
                QVERIFY2(image == empty, qPrintable(QStringLiteral("state %1").arg(int(state))));
            }
        }
    }

    // A cell with a line break goes the default way, which draws it on two lines.
    void aCellWithALineBreakIsLeftToTheDefault()
    {
        ArchiveGridModel* model = m_grids[kLeftGrid]->gridModel();
        const QByteArray before = model->grid().cell(6, 1).toByteArray();
        model->setCellText(6, 1, g(u"第一行\n第二行"));
        m_window->setEnabled(true);
        useOwnDrawing(true);
        m_delegates[kLeftGrid]->defaultCells = 0;
        const QImage own = render();
        QVERIFY(m_delegates[kLeftGrid]->defaultCells >= 1);
        useOwnDrawing(false);
        const QImage standard = render();
        useOwnDrawing(true);
        model->setCellText(6, 1, before);
        QCOMPARE(difference(own, standard), QString());
    }
};

QTEST_MAIN(ArchiveGridPaintTest)
#include "ArchiveGridPaintTest.moc"
