#pragma once

#include <QByteArray>
#include <QGroupBox>
#include <QList>

class QListWidget;
class QPushButton;

namespace korvane {

// The people chooser of the plan editor: a group box over the input area with the users to
// choose from as a check list, "确定&E" (take the ticked users) and "取消&X" (close). Ticks stay
// while the box is closed and opened again.
class PeopleChooser : public QGroupBox
{
    Q_OBJECT

public:
    explicit PeopleChooser(QWidget* parent = nullptr);

    // Replaces the names, in order and unticked (GBK).
    void setNames(const QList<QByteArray>& names);
    bool isEmpty() const;
    // The ticked names in list order, joined by "|".
    QString tickedNames() const;
    void tickAll();
    void invertTicks();
    QListWidget* list() const { return m_list; }

signals:
    // "确定&E": the ticked names joined by "|" (empty when none is ticked); the box is hidden.
    void taken(const QString& names);

private:
    QListWidget* m_list;         // 选表1
    QPushButton* m_takeButton;   // 按钮3
    QPushButton* m_cancelButton; // 按钮4
};

} // namespace korvane
