/*
 * Runs searches across all units and shows one page of results at a time. find encodes the trimmed
 * text as GBK and asks the search service for the page at an offset. It records the returned
 * request number in m_awaited, and onPage shows only the page carrying that number.
 * showPageButtons recomputes the range label and which page and locate buttons are enabled after
 * every request, answer and change of the current row. chooseCurrent maps the current row back to
 * the matching hit in the stored page and emits it.
 */
#include "ui/browser/SearchWindow.h"

#include "browser/DeviceSearch.h"
#include "text/Gbk.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {
namespace {

// The longest text in characters: a character takes at most two bytes of GBK.
constexpr int kMaxTextCharacters = search::kMaxTextBytes / 2;

} // namespace

SearchWindow::SearchWindow(DeviceSearch& search, QWidget* parent) : QWidget(parent, Qt::Window), m_search(search)
{
    setWindowTitle(QStringLiteral(u"在全部单位中查找设备"));
    resize(720, 480);

    auto* caption = new QLabel(QStringLiteral(u"设备名称/编号："), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral(u"查找文字"));
    m_text->setMaxLength(kMaxTextCharacters);
    m_findButton = new QPushButton(QStringLiteral(u"查找(&F)"), this);
    m_findButton->setDefault(true);

    m_hits = new QTreeWidget(this);
    m_hits->setObjectName(QStringLiteral(u"查找结果"));
    m_hits->setHeaderLabels(
        {QStringLiteral(u"编号"), QStringLiteral(u"名称"), QStringLiteral(u"单位"), QStringLiteral(u"部门")});
    m_hits->setRootIsDecorated(false);
    m_hits->setUniformRowHeights(true);
    m_hits->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hits->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_hits->header()->resizeSection(0, 160);
    m_hits->header()->resizeSection(1, 220);
    m_hits->header()->resizeSection(2, 140);
    m_hits->installEventFilter(this);

    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_range = new QLabel(this);
    m_range->setTextFormat(Qt::PlainText);
    m_previousButton = new QPushButton(QStringLiteral(u"上一页(&P)"), this);
    m_nextButton = new QPushButton(QStringLiteral(u"下一页(&N)"), this);
    m_locateButton = new QPushButton(QStringLiteral(u"定位(&L)"), this);
    m_closeButton = new QPushButton(QStringLiteral(u"关闭(&C)"), this);
    showPageButtons();

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(m_text, 1);
    top->addWidget(m_findButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_range);
    bottom->addWidget(m_previousButton);
    bottom->addWidget(m_nextButton);
    bottom->addStretch(1);
    bottom->addWidget(m_locateButton);
    bottom->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_hits, 1);
    layout->addWidget(m_status);
    layout->addLayout(bottom);

    connect(m_findButton, &QPushButton::clicked, this, [this] { find(0); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { find(0); });
    // qMax stops Previous from asking for a negative offset; the button is also disabled at offset
    // 0.
    connect(m_previousButton, &QPushButton::clicked, this,
            [this] { find(qMax(0, m_page.offset - search::kPageSize)); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { find(m_page.offset + search::kPageSize); });
    connect(m_locateButton, &QPushButton::clicked, this, &SearchWindow::chooseCurrent);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_hits, &QTreeWidget::itemDoubleClicked, this, &SearchWindow::chooseCurrent);
    connect(m_hits, &QTreeWidget::currentItemChanged, this, &SearchWindow::showPageButtons);
    connect(&m_search, &DeviceSearch::pageArrived, this, &SearchWindow::onPage);
}

QString SearchWindow::statusText() const
{
    return m_status->text();
}

void SearchWindow::searchFor(const QString& text)
{
    m_text->setText(text);
    find(0);
}

void SearchWindow::find(int offset)
{
    const QByteArray text = gbk::encode(m_text->text().trimmed());
    if (text.isEmpty()) {
        m_status->setText(QStringLiteral(u"请输入要查找的设备名称或编号"));
        m_text->setFocus();
        return;
    }
    // A returned number of 0 means no request was sent, and nothing is awaited.
    m_awaited = m_search.find(text, offset);
    if (m_awaited == 0) {
        m_status->setText(QStringLiteral(u"未连接到服务器,或服务器不提供全部单位的查找"));
        return;
    }
    m_status->setText(QStringLiteral(u"正在查找…"));
    // While a request is pending, the page and locate buttons are off, but the last page's hits
    // stay visible.
    showPageButtons();
}

void SearchWindow::onPage(const search::Page& page)
{
    // This drops answers to older requests and any page arriving when nothing is awaited; without
    // the second test, a page tagged 0 would match the idle state.
    if (page.tag != m_awaited || m_awaited == 0)
        return;
    m_awaited = 0;
    // The page is stored, and the list cleared, before the status is checked, so a rejected search
    // leaves an empty list and its buttons follow the rejected page.
    m_page = page;
    m_hits->clear();
    if (page.status != search::Status::Ok) {
        m_status->setText(QStringLiteral(u"服务器不接受这段文字,请换一个名称或编号"));
        showPageButtons();
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (const search::Hit& hit : page.hits) {
        // Items are added in the order of page.hits, so a row index in the list is also the index
        // into m_page.hits, which chooseCurrent relies on.
        auto* item = new QTreeWidgetItem({gbk::decode(hit.number), gbk::decode(hit.name), gbk::decode(hit.unitName),
                                          gbk::decode(hit.departmentName)});
        for (int column = 0; column < 4; ++column)
            item->setToolTip(column, item->text(column));
        items.append(item);
    }
    m_hits->addTopLevelItems(items);
    // Making the first hit current lets Enter or Locate act at once and turns the locate button
    // on.
    if (!items.isEmpty())
        m_hits->setCurrentItem(items.front());
    if (page.found == 0)
        m_status->setText(QStringLiteral(u"没有找到设备"));
    else if (page.capped)
        m_status->setText(QStringLiteral(u"找到的设备超过 %1 台,只列出前 %1 台;请输入更多文字缩小范围").arg(page.cap));
    else
        m_status->setText(QStringLiteral(u"共找到 %1 台设备").arg(page.found));
    showPageButtons();
}

void SearchWindow::showPageButtons()
{
    const bool waiting = m_awaited != 0;
    const int shown = int(m_page.hits.size());
    // For example, offset 20 with 10 hits shows "第 21–30 台"; an empty page shows no range.
    m_range->setText(shown > 0 ? QStringLiteral(u"第 %1–%2 台").arg(m_page.offset + 1).arg(m_page.offset + shown)
                               : QString());
    m_previousButton->setEnabled(!waiting && m_page.offset > 0);
    // Next stays on while hits lie beyond this page: found 25, offset 20, 5 shown gives 25 < 25,
    // so it is disabled.
    m_nextButton->setEnabled(!waiting && m_page.offset + shown < m_page.found);
    m_locateButton->setEnabled(!waiting && m_hits->currentItem() != nullptr);
}

void SearchWindow::chooseCurrent()
{
    // With no current item, indexOfTopLevelItem returns -1; the upper bound guards against a row
    // outside the stored page.
    const int row = m_hits->indexOfTopLevelItem(m_hits->currentItem());
    if (row < 0 || row >= m_page.hits.size())
        return;
    emit hitChosen(m_page.hits.at(row));
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a hit locates it, as a double click does.
    if (watched == m_hits && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseCurrent();
            // Returning true keeps the tree from acting on the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
