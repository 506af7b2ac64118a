#pragma once

#include "plans/PlanRow.h"

#include <QList>
#include <QWidget>

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace korvane {

class CaptionLabel;
struct PlanTypeLayout;
class PlanSession;
class Prompter;
class PartStatusBar;
class PeopleChooser;
class TimeSpinBox;

// The plan editor of one device (the plan target when it opened): it shows the device's plan
// items, adds items, marks items for deletion and saves the list. A window that is not modal;
// closing it with unsaved edits asks first. The protocol is the PlanSession, which is open for
// as long as this window exists.
class PlanWindow : public QWidget
{
    Q_OBJECT

public:
    // The plan of the device kept under `deviceText` (its caption in the device list).
    PlanWindow(PlanSession& plans, Prompter& prompter, const QByteArray& deviceText, QWidget* parent = nullptr);
    ~PlanWindow() override;

    // The list holds edits the server has not seen.
    bool changed() const { return m_changed; }
    // The rows of the plan list, in list order.
    QList<PlanRow> rows() const;

    // The type list's item `index` was chosen: limits, boxes and hint of the type, the boxes
    // filled from the current time.
    void switchType(int index);
    // "加入列表&J".
    void addItem();
    // "删除" and the Delete key: every selected row is marked "待删除".
    void markRows();
    // "保存计划&S".
    void save();
    // "选择人员&E".
    void openChooser();
    // "全选" and "反选": the people list while the chooser is shown, else the plan list.
    void selectAll();
    void invertSelection();

    QMenu* menu() const { return m_menu; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void rangeCheck(int box);
    void fillBox(int box, const QString& text);
    void appendRow(const PlanRow& row);
    void showItems(const QList<PlanRow>& rows);
    // The hint of `layout`: its unit words each after its own box, or its sentence.
    void showHint(const PlanTypeLayout& layout);
    void popupForPlanList(const QPoint& globalPos);
    void popupForPeople(const QPoint& globalPos);

    PlanSession& m_plans;
    Prompter& m_prompter;
    int m_opening = 0; // this window's opening of the plan session
    bool m_changed = false;
    bool m_switching = false; // the first box's range check is off while the type switches
    bool m_filling = false;   // a box is being filled; its range check runs once, afterwards

    CaptionLabel* m_captions = nullptr;        // 透明标签1
    QLineEdit* m_deviceEdit = nullptr;         // 编辑框1
    QLineEdit* m_recipientsEdit = nullptr;     // 编辑框2
    QPushButton* m_chooseButton = nullptr;     // 按钮5
    QComboBox* m_typeList = nullptr;           // 组合框1
    std::array<TimeSpinBox*, 4> m_timeBoxes{}; // 编辑框3, 编辑框5, 编辑框6, 编辑框7
    QLabel* m_hint = nullptr;                  // 提示
    std::array<QLabel*, 4> m_units{};          // the unit word after each time box
    QLineEdit* m_contentEdit = nullptr;        // 编辑框4
    QPushButton* m_addButton = nullptr;        // 按钮1
    QPushButton* m_saveButton = nullptr;       // 按钮2
    QTreeWidget* m_planList = nullptr;         // 超表1
    PartStatusBar* m_statusBar = nullptr;      // 状态条1
    PeopleChooser* m_chooser = nullptr;        // 分组框1
    QMenu* m_menu = nullptr;                   // 右键
    QAction* m_markAction = nullptr;           // 删除
};

} // namespace korvane
