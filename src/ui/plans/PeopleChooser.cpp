/*
 * Shows a panel of people's names, each with a tick box, placed over the surrounding controls. The
 * caller fills it with setNames (GBK names, all unticked) and may tick all or invert the ticks.
 * The confirm button hides the panel and emits the ticked names joined by '|'. Cancel only hides
 * it.
 */
#include "ui/plans/PeopleChooser.h"

#include "text/Gbk.h"
#include "widgets/DesignPlace.h"

#include <QListWidget>
#include <QPushButton>

namespace korvane {

PeopleChooser::PeopleChooser(QWidget* parent)
    : QGroupBox(parent),
      m_list(placeControl(new QListWidget(this), "选表1", 7, 48, 545, 264)),
      m_takeButton(placeControl(new QPushButton(QStringLiteral(u"确定&E"), this), "按钮3", 176, 16, 80, 24)),
      m_cancelButton(placeControl(new QPushButton(QStringLiteral(u"取消&X"), this), "按钮4", 280, 16, 80, 24))
{
    // It covers the input area and the plan list while it is shown.
    setAutoFillBackground(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QPushButton* button : {m_takeButton, m_cancelButton})
        button->setAutoDefault(false);
    connect(m_takeButton, &QPushButton::clicked, this, [this] {
        // The names are read before hiding, so the emitted text reflects the ticks as they were
        // when confirm was pressed. For example, ticked "甲" and "丙" give "甲|丙"; with nothing
        // ticked, an empty string is still emitted.
        const QString names = tickedNames();
        hide();
        emit taken(names);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::hide);
}

void PeopleChooser::setNames(const QList<QByteArray>& names)
{
    m_list->clear();
    for (const QByteArray& name : names) {
        auto* item = new QListWidgetItem(gbk::decode(name), m_list);
        // Items are only ever checked or unchecked, which invertTicks relies on when it flips each
        // one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool PeopleChooser::isEmpty() const
{
    return m_list->count() == 0;
}

QString PeopleChooser::tickedNames() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            names.append(m_list->item(i)->text());
    }
    return names.join(u'|');
}

void PeopleChooser::tickAll()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Checked);
}

void PeopleChooser::invertTicks()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        // Each item flips on its own: a list with A ticked and B not ends with B ticked and A not.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

} // namespace korvane
