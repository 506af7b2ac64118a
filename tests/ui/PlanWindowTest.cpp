// The plan editor: its form, the type switch with the clock fixed, the range check, adding,
// marking and saving items, the replies, the people chooser, its menus and the close question.
#include "ui/plans/PlanWindow.h"

#include "ClientUiFixture.h"
#include "TypeText.h"
#include "base/Prompter.h"
#include "plans/PlanTypes.h"
#include "ui/plans/TimeSpinBox.h"
#include "widgets/PartStatusBar.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

namespace {

// The time the plan clock returns once openPlan replaces it. The type switch copies parts of it
// into the time boxes, and the data rows expect day 7, hour 8 and minute 5.
const QDateTime kMorning(QDate(2026, 3, 7), QTime(8, 5, 41));

// Builds one plan line as the server sends it: six fields joined by "[&1&]", in the order id,
// device, a fixed recipients string, type, time and content. Saved lines may carry a seventh
// field, the mark.
QByteArray item(const QByteArray& id, const QByteArray& device, const char16_t* type, const QByteArray& time,
                const char16_t* content)
{
    return QList<QByteArray>{id, device, "dept01|unit01", g(type), time, g(content)}.join("[&1&]");
}

} // namespace

// Each test gets a fresh scripted server and client from init(), opens the editor through
// openPlan(), and drives its widgets by their object names.
class PlanWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;
    // A QPointer becomes null when the window is destroyed, which is how the close tests see the
    // editor go away.
    QPointer<PlanWindow> m_window;

    // Looks a widget up by object name among the window's descendants. It returns null when no
    // such widget exists.
    template <typename W>
    W* find(const QString& name) const
    {
        return m_window->findChild<W*>(name);
    }
    TimeSpinBox* box(const char16_t* name) const { return find<TimeSpinBox>(QString::fromUtf16(name)); }
    QLineEdit* edit(const char16_t* name) const { return find<QLineEdit>(QString::fromUtf16(name)); }
    QPushButton* button(const char16_t* name) const { return find<QPushButton>(QString::fromUtf16(name)); }
    // The combo's row index equals the PlanType value, which choose() relies on.
    QComboBox* typeList() const { return find<QComboBox>(u"组合框1"_qs); }
    QTreeWidget* planList() const { return find<QTreeWidget>(u"超表1"_qs); }
    QListWidget* people() const { return find<QListWidget>(u"选表1"_qs); }
    QWidget* chooser() const { return find<QWidget>(u"分组框1"_qs); }
    QString hint() const { return find<QLabel>(u"提示"_qs)->text(); }
    // The first part of the status bar, where notes from adding and the save reply are shown.
    QString status() const { return find<PartStatusBar>(u"状态条1"_qs)->partText(0); }
    QAction* menuItem(const char16_t* caption) const
    {
        // Actions are found by their caption as object name. One menu serves both the plan list
        // and the people list.
        return m_window->menu()->findChild<QAction*>(QString::fromUtf16(caption));
    }
    // The texts of all prompts the scripted prompter recorded, in order. Comparing the whole list
    // makes any extra prompt fail.
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& shown : m_ui->prompter.shown())
            out.append(shown.text);
        return out;
    }
    // Column c of each top-level row, top to bottom. The columns used are 0 id, 1 device, 2
    // recipients, 3 type, 4 time, 5 content and 6 mark.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < planList()->topLevelItemCount(); ++r)
            out.append(planList()->topLevelItem(r)->text(c));
        return out;
    }
    int sentCount(const char16_t* code) const { return int(m_server->withCode(g(code)).size()); }
    // Callers first wait for the count of that code to rise, so the list is not empty here.
    QByteArray lastPayload(const char16_t* code) const { return m_server->withCode(g(code)).last().payload; }

    // A connected client whose user is unit01, with the plan editor open for `target`.
    void openPlan(const char16_t* target)
    {
        QVERIFY(m_ui->windows->start({}));
        // Waits until the client is connected and the server has received a message.
        QVERIFY(waitUntil([&] { return m_ui->client->session.connected() && m_server->last(); }));
        // The credentials are set before the window opens, so the fetch payload begins with
        // "unit01".
        m_ui->client->session.setCredentials("unit01", "korvane1");
        // The clock is replaced before any type switch can read it.
        m_ui->client->plans.clock = [] { return kMorning; };
        // An empty DeviceEntry is passed, so the target name is what the device box shows and what
        // the fetch sends.
        m_ui->windows->openPlanWindow(DeviceEntry{}, g(target));
        m_window = qobject_cast<PlanWindow*>(m_ui->windows->planWindow());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Opening sends exactly one fetch, code 计取.
        QTRY_COMPARE(sentCount(u"计取"), 1);
    }
    void choose(PlanType type)
    {
        typeList()->setCurrentIndex(int(type));
        // setCurrentIndex does not emit activated, which Qt emits only for user choices. Emitting
        // it here runs the type switch as a user choice would, which opening alone never does.
        emit typeList()->activated(int(type));
    }
    // Fills the input boxes of an item and adds it.
    void addItem(const QString& recipients, const QString& content, QStringList times)
    {
        edit(u"编辑框2")->setText(recipients);
        edit(u"编辑框4")->setText(content);
        const char16_t* names[] = {u"编辑框3", u"编辑框5", u"编辑框6", u"编辑框7"};
        for (int i = 0; i < times.size(); ++i)
            box(names[i])->setText(times[i]);
        QTest::mouseClick(button(u"按钮1"), Qt::LeftButton);
    }
    void selectRows(QList<int> rows)
    {
        // Clearing first leaves only the listed rows selected.
        planList()->clearSelection();
        for (int r : rows)
            planList()->topLevelItem(r)->setSelected(true);
    }
    void contextMenuOn(QWidget* viewport)
    {
        // Sends a mouse-style context-menu event at (5,5) straight to the viewport, without a real
        // click.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
    }
    void cleanup()
    {
        // The UI is destroyed first and the server last, the reverse of the order in which they
        // were created.
        m_ui.reset();
        m_server.reset();
    }

    void formHasItsCaptionSizeAndPlace()
    {
        openPlan(u"LXB-2024-017");
        QCOMPARE(m_window->windowTitle(), u"计划定制"_qs);
        // The geometry must match exactly, including the window's position.
        QCOMPARE(m_window->geometry(), QRect(50, 50, 604, 451));
        QVERIFY(m_window->isWindow());
        QVERIFY(!m_window->isModal());
    }

    // Each row gives the object name, the geometry within its parent, the expected text and
    // whether the control is visible. The people list and the take and cancel buttons sit inside
    // the hidden chooser, so they count as hidden until 按钮5 opens it.
    void controlsStandAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("captions") << u"透明标签1"_qs << QRect(8, 14, 56, 162)
                                  << u"设备名称\n\n\n通知人员\n\n\n任务类型\n\n\n消息内容\n\n\n计划列表\n"_qs << true;
        QTest::newRow("device") << u"编辑框1"_qs << QRect(64, 8, 104, 24) << u"LXB-2024-017"_qs << true;
        QTest::newRow("recipients") << u"编辑框2"_qs << QRect(64, 46, 280, 24) << QString() << true;
        QTest::newRow("choose") << u"按钮5"_qs << QRect(360, 48, 80, 24) << u"选择人员&E"_qs << true;
        // The window opens with type 时 selected; boxes 6 and 7 are hidden under it.
        QTest::newRow("type") << u"组合框1"_qs << QRect(64, 84, 56, 20) << u"时"_qs << true;
        QTest::newRow("box 3") << u"编辑框3"_qs << QRect(145, 84, 24, 24) << QString() << true;
        QTest::newRow("box 5") << u"编辑框5"_qs << QRect(211, 84, 24, 24) << QString() << true;
        QTest::newRow("box 6") << u"编辑框6"_qs << QRect(279, 84, 24, 24) << u"1"_qs << false;
        QTest::newRow("box 7") << u"编辑框7"_qs << QRect(348, 84, 24, 24) << QString() << false;
        // Under "时" its unit words stand each after its box; the sentence of "分" is hidden.
        QTest::newRow("hint") << u"提示"_qs << QRect(190, 85, 370, 24) << u"时         分"_qs << false;
        QTest::newRow("unit 1") << u"单位1"_qs << QRect(171, 85, 28, 24) << u"时"_qs << true;
        QTest::newRow("unit 2") << u"单位2"_qs << QRect(237, 85, 28, 24) << u"分"_qs << true;
        QTest::newRow("unit 3") << u"单位3"_qs << QRect(305, 85, 28, 24) << QString() << false;
        QTest::newRow("unit 4") << u"单位4"_qs << QRect(374, 85, 28, 24) << QString() << false;
        QTest::newRow("content") << u"编辑框4"_qs << QRect(64, 117, 280, 24) << QString() << true;
        QTest::newRow("add") << u"按钮1"_qs << QRect(112, 152, 80, 24) << u"加入列表&J"_qs << true;
        QTest::newRow("save") << u"按钮2"_qs << QRect(232, 152, 80, 24) << u"保存计划&S"_qs << true;
        QTest::newRow("plan list") << u"超表1"_qs << QRect(2, 183, 590, 192) << QString() << true;
        QTest::newRow("status bar") << u"状态条1"_qs << QRect(0, 420, 653, 20) << QString() << true;
        QTest::newRow("chooser") << u"分组框1"_qs << QRect(8, 80, 576, 328) << QString() << false;
        QTest::newRow("people") << u"选表1"_qs << QRect(7, 48, 545, 264) << QString() << false;
        QTest::newRow("take") << u"按钮3"_qs << QRect(176, 16, 80, 24) << u"确定&E"_qs << false;
        QTest::newRow("cancel") << u"按钮4"_qs << QRect(280, 16, 80, 24) << u"取消&X"_qs << false;
    }
    void controlsStandAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        openPlan(u"LXB-2024-017");
        // A missing control fails with its name instead of crashing on the null pointer.
        QWidget* control = find<QWidget>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->isVisible(), shown);
        // Which text is compared depends on the control's class. The tree, the status bar and the
        // group box get only their place and visibility checked.
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), text);
        else if (auto* pushButton = qobject_cast<QPushButton*>(control))
            QCOMPARE(pushButton->text(), text);
        else if (auto* lineEdit = qobject_cast<QLineEdit*>(control))
            QCOMPARE(lineEdit->text(), text);
        else if (auto* spin = qobject_cast<TimeSpinBox*>(control))
            QCOMPARE(spin->text(), text);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            QCOMPARE(combo->currentText(), text);
    }

    void openingFetchesTheTargetsPlanWithTheDesignedLayout()
    {
        openPlan(u"离心泵");
        // The payload is the user name, the "[&0&]" separator, and then the target.
        QCOMPARE(lastPayload(u"计取"), "unit01[&0&]" + g(u"离心泵"));
        // The device box is read-only: the editor stays on the device it was opened for.
        QVERIFY(!edit(u"编辑框1")->isEnabled());
        QCOMPARE(typeList()->count(), 5);
        QCOMPARE(typeList()->itemText(0), u"分"_qs);
        QCOMPARE(typeList()->itemText(4), u"月"_qs);
        // Right after opening, the first two boxes already carry the hour and minute limits of the
        // 时 layout.
        QCOMPARE(box(u"编辑框3")->lower(), 0);
        QCOMPARE(box(u"编辑框3")->upper(), 23);
        QCOMPARE(box(u"编辑框5")->lower(), 0);
        QCOMPARE(box(u"编辑框5")->upper(), 59);
        // The switch did not run: nothing was filled from the clock, nothing was asked.
        QCOMPARE(box(u"编辑框5")->text(), QString());
        QVERIFY(m_ui->prompter.shown().isEmpty());
        QVERIFY(!m_window->changed());
    }

    // limits holds a lower/upper pair for each shown box. The first box is always empty after a
    // switch, and the other boxes take their values from kMorning. For example, 月 shows four boxes
    // with texts "", "7", "8", "5". Only 分 shows its hint sentence instead of unit words.
    void typeSwitchSetsLimitsBoxesHintAndTheCurrentTime_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("limits"); // lower, upper of each shown box
        QTest::addColumn<QStringList>("texts"); // of each shown box
        QTest::addColumn<QString>("hint");      // shown only when there are no unit words
        QTest::addColumn<QStringList>("units"); // after each shown box
        // The clock reads 2026-03-07 08:05.
        QTest::newRow("分") << 0 << QList<int>{0, 59} << QStringList{QString()}
                            << u"任务时间:填写0-59内的数字，建议少用频繁群发消息会被屏蔽"_qs << QStringList();
        QTest::newRow("时") << 1 << QList<int>{0, 23, 0, 59} << QStringList{QString(), u"5"_qs} << QString()
                            << QStringList{u"时"_qs, u"分"_qs};
        QTest::newRow("周") << 2 << QList<int>{1, 7, 0, 23, 0, 59} << QStringList{QString(), u"8"_qs, u"5"_qs}
                            << QString() << QStringList{u"周"_qs, u"时"_qs, u"分"_qs};
        QTest::newRow("日") << 3 << QList<int>{1, 31, 0, 23, 0, 59} << QStringList{QString(), u"8"_qs, u"5"_qs}
                            << QString() << QStringList{u"日"_qs, u"时"_qs, u"分"_qs};
        QTest::newRow("月") << 4 << QList<int>{1, 12, 1, 31, 0, 23, 0, 59}
                            << QStringList{QString(), u"7"_qs, u"8"_qs, u"5"_qs} << QString()
                            << QStringList{u"月"_qs, u"日"_qs, u"时"_qs, u"分"_qs};
    }
    void typeSwitchSetsLimitsBoxesHintAndTheCurrentTime()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, limits);
        QFETCH(QStringList, texts);
        QFETCH(QString, hint);
        QFETCH(QStringList, units);
        openPlan(u"SB-01");
        // Start from the widest layout with every box holding something, then switch.
        choose(PlanType::Month);
        box(u"编辑框3")->setText(u"3"_qs);
        choose(PlanType(type));
        const char16_t* names[] = {u"编辑框3", u"编辑框5", u"编辑框6", u"编辑框7"};
        for (int i = 0; i < 4; ++i) {
            // Box i is expected to show exactly when the row lists a text for it.
            const bool shown = i < texts.size();
            QCOMPARE(box(names[i])->isVisible(), shown);
            if (!shown)
                continue;
            QCOMPARE(box(names[i])->lower(), limits[2 * i]);
            QCOMPARE(box(names[i])->upper(), limits[2 * i + 1]);
            QCOMPARE(box(names[i])->text(), texts[i]);
        }
        auto* hintLabel = find<QLabel>(u"提示"_qs);
        // The hint label shows only in rows that give it a text.
        QCOMPARE(hintLabel->isVisible(), !hint.isEmpty());
        if (!hint.isEmpty())
            QCOMPARE(hintLabel->text(), hint);
        for (int i = 0; i < 4; ++i) {
            auto* unit = find<QLabel>(u"单位%1"_qs.arg(i + 1));
            QCOMPARE(unit->isVisible(), i < units.size());
            if (i < units.size())
                QCOMPARE(unit->text(), units[i]);
        }
        // No caption that shows lies over a box that shows.
        for (QLabel* label : m_window->findChildren<QLabel*>()) {
            // Hidden labels are skipped by the loop condition, so only labels that show are
            // checked for overlap.
            for (int i = 0; i < 4 && label->isVisible(); ++i) {
                if (box(names[i])->isVisible())
                    QVERIFY2(!label->geometry().intersects(box(names[i])->geometry()), qPrintable(label->objectName()));
            }
        }
        // Emptying the first box raised nothing, though 0 is below most of its limits.
        QVERIFY2(m_ui->prompter.shown().isEmpty(), qPrintable(shownTexts().join(u',')));
    }

    void onTheHourTheMinuteBoxHoldsZero()
    {
        openPlan(u"SB-01");
        // The clock is changed after opening but before any switch, so the switch reads 14:00.
        m_ui->client->plans.clock = [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 0, 12)); };
        choose(PlanType::Month);
        QCOMPARE(box(u"编辑框6")->text(), u"14"_qs);
        // A zero minute is written as "0", not left empty.
        QCOMPARE(box(u"编辑框7")->text(), u"0"_qs);
        choose(PlanType::Hour);
        QCOMPARE(box(u"编辑框5")->text(), u"0"_qs);
        QVERIFY2(m_ui->prompter.shown().isEmpty(), qPrintable(shownTexts().join(u',')));
        addItem(u"unit01"_qs, u"整点巡查"_qs, {u"14"_qs, u"0"_qs});
        // The time column joins the box texts with "/", giving "14/0" here.
        QCOMPARE(column(4), QStringList{u"14/0"_qs});
    }

    // The minute box is the last box shown: the first under 分, the second under 时, the third under
    // 周 and 日, the fourth under 月.
    void aClickOnTheMinuteBoxOfEveryTypeTypesIntoIt_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("minuteBox");
        QTest::newRow("分") << 0 << u"编辑框3"_qs;
        QTest::newRow("时") << 1 << u"编辑框5"_qs;
        QTest::newRow("周") << 2 << u"编辑框6"_qs;
        QTest::newRow("日") << 3 << u"编辑框6"_qs;
        QTest::newRow("月") << 4 << u"编辑框7"_qs;
    }
    void aClickOnTheMinuteBoxOfEveryTypeTypesIntoIt()
    {
        QFETCH(int, type);
        QFETCH(QString, minuteBox);
        openPlan(u"SB-01");
        choose(PlanType(type));
        TimeSpinBox* minute = find<TimeSpinBox>(minuteBox);
        // Through the window, as the mouse does: the click goes to whatever shows at that point.
        const QPoint inTheText = minute->mapTo(m_window.data(), QPoint(6, minute->height() / 2));
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, inTheText);
        QTRY_VERIFY(minute->lineEdit()->hasFocus());
        // Ctrl+A selects the time the switch put in the box, so the typed "30" replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u"30"_qs);
        QCOMPARE(minute->text(), u"30"_qs);
        // The intermediate text "3" must not raise a range prompt either.
        QVERIFY2(m_ui->prompter.shown().isEmpty(), qPrintable(shownTexts().join(u',')));
    }

    void aDayThatSomeMonthsLackIsAddedWithANoteAndAnImpossibleDateIsRefused()
    {
        openPlan(u"SB-01");
        choose(PlanType::Day);
        // Day 31 is accepted under 日, with a status note.
        addItem(u"unit01"_qs, u"月末盘点"_qs, {u"31"_qs, u"17"_qs, u"0"_qs});
        QCOMPARE(status(), u"没有31日的月份在该月最后一天提醒"_qs);
        choose(PlanType::Month);
        // Month 2, day 30 is refused with a prompt and not added, so the time column still holds
        // only the first item.
        addItem(u"unit01"_qs, u"年检"_qs, {u"2"_qs, u"30"_qs, u"9"_qs, u"0"_qs});
        QCOMPARE(shownTexts(), QStringList{u"2月没有30日,请检查"_qs});
        QCOMPARE(column(4), QStringList{u"31/17/0"_qs});
    }

    // An empty typed value means the first box is cleared. after is the text left in the box. For
    // example, "25 in the hour box" types "2" (in range) and then "25" (out of range), which
    // prompts and resets the box to the lower limit 0. Emptying the box prompts under 周, whose
    // lower limit is 1, but not under 时.
    void rangeCheckOnTyping_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed"); // empty: the first box is emptied
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::newRow("25 in the hour box") << 1 << u"25"_qs << u"请输入0-23之间的数值"_qs << u"0"_qs;
        QTest::newRow("23 in the hour box") << 1 << u"23"_qs << QString() << u"23"_qs;
        QTest::newRow("emptied under 时") << 1 << QString() << QString() << QString();
        QTest::newRow("emptied under 周") << 2 << QString() << u"请输入1-7之间的数值"_qs << u"1"_qs;
        QTest::newRow("8 under 周") << 2 << u"8"_qs << u"请输入1-7之间的数值"_qs << u"1"_qs;
        QTest::newRow("13 under 月") << 4 << u"13"_qs << u"请输入1-12之间的数值"_qs << u"1"_qs;
        QTest::newRow("leading zero") << 1 << u"08"_qs << QString() << u"08"_qs;
    }
    void rangeCheckOnTyping()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, after);
        openPlan(u"SB-01");
        // 时 is the layout the window opens with, so it needs no switch.
        if (type != 1)
            choose(PlanType(type));
        QLineEdit* first = box(u"编辑框3")->lineEdit();
        // A digit that is in every first box's range, then the test's input.
        QTest::keyClicks(first, u"1"_qs);
        // Only prompts raised by the test's own input are counted.
        m_ui->prompter.clear();
        if (typed.isEmpty()) {
            clearText(first);
        } else {
            // Typed over the selected text, one key at a time.
            QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
            // keyClicks sends one key at a time, so the range check sees each intermediate text.
            QTest::keyClicks(first, typed);
        }
        QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(box(u"编辑框3")->text(), after);
    }

    void timeBoxesTakeOnlyDigitsAndMinusAndStepWithinTheLimits()
    {
        openPlan(u"SB-01");
        TimeSpinBox* hour = box(u"编辑框3");
        // Only "1" and "-" pass the key filter, so the box holds "1-".
        QTest::keyClicks(hour->lineEdit(), u"1a x-"_qs);
        // A full-width digit is refused as well; the text stays "1-".
        typeText(hour->lineEdit(), u"２"_qs);
        QCOMPARE(hour->text(), u"1-"_qs);
        hour->setText(u"23"_qs);
        // At the upper limit 23 the up arrow leaves the value unchanged. The down arrow then steps
        // it to 22.
        QTest::mouseClick(hour->findChild<QWidget*>(u"up"_qs), Qt::LeftButton);
        QCOMPARE(hour->text(), u"23"_qs);
        QTest::mouseClick(hour->findChild<QWidget*>(u"down"_qs), Qt::LeftButton);
        QCOMPARE(hour->text(), u"22"_qs);
    }

    // The checks run in the order recipients, content, empty time, then range. Each row also
    // leaves every later field bad, so only the message of the first failing check may appear.
    void addItemChecksInOrderAndKeepsTheInputs_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("message");
        QTest::newRow("no recipients") << QString() << QString() << QStringList{QString(), u"99"_qs}
                                       << u"通知人员不能为空"_qs;
        QTest::newRow("no content") << u"a"_qs << QString() << QStringList{QString(), u"99"_qs}
                                    << u"消息内容不能为空"_qs;
        QTest::newRow("no time") << u"a"_qs << u"m"_qs << QStringList{QString(), u"30"_qs} << u"任务时间不能为空"_qs;
        QTest::newRow("bad minute") << u"a"_qs << u"m"_qs << QStringList{u"8"_qs, u"99"_qs} << u"输入不规范请检查"_qs;
    }
    void addItemChecksInOrderAndKeepsTheInputs()
    {
        QFETCH(QString, recipients);
        QFETCH(QString, content);
        QFETCH(QStringList, times);
        QFETCH(QString, message);
        openPlan(u"SB-01");
        // Set without the range check in the way: the boxes' texts as the add action finds them.
        edit(u"编辑框2")->setText(recipients);
        edit(u"编辑框4")->setText(content);
        // With signals blocked, a "99" minute gets into the box without a range prompt.
        box(u"编辑框3")->blockSignals(true);
        box(u"编辑框5")->blockSignals(true);
        box(u"编辑框3")->setText(times[0]);
        box(u"编辑框5")->setText(times[1]);
        QTest::mouseClick(button(u"按钮1"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{message});
        // Refusals use the stop flag.
        QCOMPARE(m_ui->prompter.shown().first().flags, box::kStop);
        // A refused add leaves the list empty, the window unchanged and the inputs as typed.
        QCOMPARE(planList()->topLevelItemCount(), 0);
        QVERIFY(!m_window->changed());
        QCOMPARE(edit(u"编辑框2")->text(), recipients);
        QCOMPARE(box(u"编辑框5")->text(), times[1]);
    }

    void addedItemsAreRowsOfTheBoxesAsTyped()
    {
        openPlan(u"SB-01");
        addItem(u"dept01|unit01"_qs, u"每日点检"_qs, {u"8"_qs, u"30"_qs});
        choose(PlanType::Month);
        addItem(u"dept01"_qs, u"年度检定"_qs, {u"12"_qs, u"31"_qs, u"23"_qs, u"59"_qs});
        choose(PlanType::Week);
        addItem(u"unit01"_qs, u"每周"_qs, {u"1"_qs, u"08"_qs, u"05"_qs});
        QVERIFY(m_ui->prompter.shown().isEmpty());
        // New items have no id until the server assigns one, and no mark.
        QCOMPARE(column(0), (QStringList{QString(), QString(), QString()}));
        QCOMPARE(column(1), (QStringList{u"SB-01"_qs, u"SB-01"_qs, u"SB-01"_qs}));
        QCOMPARE(column(2), (QStringList{u"dept01|unit01"_qs, u"dept01"_qs, u"unit01"_qs}));
        QCOMPARE(column(3), (QStringList{u"时"_qs, u"月"_qs, u"周"_qs}));
        // Times are kept as typed, leading zeros included, as in "1/08/05".
        QCOMPARE(column(4), (QStringList{u"8/30"_qs, u"12/31/23/59"_qs, u"1/08/05"_qs}));
        QCOMPARE(column(5), (QStringList{u"每日点检"_qs, u"年度检定"_qs, u"每周"_qs}));
        QCOMPARE(column(6), (QStringList{QString(), QString(), QString()}));
        QVERIFY(m_window->changed());
        // The inputs stay filled after an add; the content box still holds the last content.
        QCOMPARE(edit(u"编辑框4")->text(), u"每周"_qs);
    }

    void marksAndSavesInListOrderLeavingOtherDevicesOut()
    {
        openPlan(u"SB-01");
        // Reply lines are separated by "\r\n". The SB-02 item is listed but must not be saved.
        m_server->reply(g(u"计取"), item("11", "SB-01", u"时", "8/30", u"点检") + "\r\n"
                                        + item("12", "SB-02", u"时", "9/30", u"别的设备") + "\r\n"
                                        + item("13", "SB-01", u"分", "15", u"巡查"));
        QTRY_COMPARE(planList()->topLevelItemCount(), 3);
        addItem(u"unit01"_qs, u"新的"_qs, {u"7"_qs, u"45"_qs});
        // Rows 0 and 3 are item 11 from the server and the item just added.
        selectRows({0, 3});
        contextMenuOn(planList()->viewport());
        QVERIFY(m_window->menu()->isVisible());
        QVERIFY(menuItem(u"删除")->isVisible());
        menuItem(u"删除")->trigger();
        // contextMenuOn left the menu showing, so it is hidden here.
        m_window->menu()->hide();
        QCOMPARE(column(6), (QStringList{u"待删除"_qs, QString(), QString(), u"待删除"_qs}));

        QTest::mouseClick(button(u"按钮2"), Qt::LeftButton);
        QTRY_COMPARE(sentCount(u"计添"), 1);
        // The added row has an empty id and, being marked, a seventh field with the mark.
        const QList<QByteArray> added{"", "SB-01", "unit01", g(u"时"), "7/45", g(u"新的"), g(u"待删除")};
        // The save payload is the user name and "[&0&]", then the SB-01 rows in list order joined
        // by "\r\n". A marked row gets "[&1&]" plus the mark appended, item 13 keeps its six
        // fields, and the SB-02 row is left out.
        QCOMPARE(lastPayload(u"计添"), "unit01[&0&]" + item("11", "SB-01", u"时", "8/30", u"点检") + "[&1&]"
                                           + g(u"待删除") + "\r\n" + item("13", "SB-01", u"分", "15", u"巡查") + "\r\n"
                                           + added.join("[&1&]"));
        // The save button stays enabled after sending.
        QVERIFY(button(u"按钮2")->isEnabled());
        // Saving alone leaves the edits unseen until the server's plan comes back.
        QVERIFY(m_window->changed());
    }

    void deleteKeyMarksAndNothingSelectedChangesNothing()
    {
        openPlan(u"SB-01");
        m_server->reply(g(u"计取"), item("11", "SB-01", u"时", "8/30", u"点检") + "\r\n"
                                        + item("12", "SB-01", u"时", "9/30", u"二"));
        QTRY_COMPARE(planList()->topLevelItemCount(), 2);
        planList()->clearSelection();
        // Marking with nothing selected leaves the window unchanged.
        m_window->markRows();
        QVERIFY(!m_window->changed());
        // Without a selected row the list's menu does not open.
        contextMenuOn(planList()->viewport());
        QVERIFY(!m_window->menu()->isVisible());
        selectRows({1});
        // The mark is made on the key's release, which is why keyRelease is sent.
        QTest::keyRelease(planList(), Qt::Key_Delete);
        QCOMPARE(column(6), (QStringList{QString(), u"待删除"_qs}));
        QVERIFY(m_window->changed());
        // Marked again, it stays marked.
        QTest::keyRelease(planList(), Qt::Key_Delete);
        QCOMPARE(column(6), (QStringList{QString(), u"待删除"_qs}));
    }

    void selectAllAndInvertActOnThePlanList()
    {
        openPlan(u"SB-01");
        m_server->reply(g(u"计取"), item("1", "SB-01", u"分", "1", u"a") + "\r\n" + item("2", "SB-01", u"分", "2", u"b")
                                        + "\r\n" + item("3", "SB-01", u"分", "3", u"c"));
        QTRY_COMPARE(planList()->topLevelItemCount(), 3);
        selectRows({1});
        // Inverting {1} selects rows 0 and 2.
        menuItem(u"反选")->trigger();
        QCOMPARE(planList()->selectedItems().size(), 2);
        QVERIFY(!planList()->topLevelItem(1)->isSelected());
        menuItem(u"全选")->trigger();
        QCOMPARE(planList()->selectedItems().size(), 3);
    }

    void savingAnEmptyListSendsNothing()
    {
        openPlan(u"SB-01");
        QTest::mouseClick(button(u"按钮2"), Qt::LeftButton);
        // An empty list is refused with a stop prompt before anything is sent.
        QCOMPARE(shownTexts(), QStringList{u"未加入计划项"_qs});
        QCOMPARE(m_ui->prompter.shown().first().flags, box::kStop);
        QVERIFY(button(u"按钮2")->isEnabled());
        // The count is checked after awaitMarker returns true, as at the other places where a
        // count must stay unchanged.
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(sentCount(u"计添"), 0);
    }

    void aListOfOtherDevicesOnlySendsTheUserName()
    {
        openPlan(u"SB-01");
        m_server->reply(g(u"计取"), item("12", "SB-02", u"时", "9/30", u"别的设备"));
        QTRY_COMPARE(planList()->topLevelItemCount(), 1);
        m_window->save();
        QTRY_COMPARE(sentCount(u"计添"), 1);
        // With no SB-01 rows, the payload holds only the user name and its separator.
        QCOMPARE(lastPayload(u"计添"), QByteArray("unit01[&0&]"));
    }

    void saveReplyGoesToTheStatusBarAndFetchesAgain()
    {
        openPlan(u"SB-01");
        addItem(u"unit01"_qs, u"m"_qs, {u"8"_qs, u"30"_qs});
        QVERIFY(m_window->changed());
        // The save reply's text goes to the status bar unchanged, and a second fetch is sent.
        m_server->reply(g(u"计添"), g(u"计划已保存:新增1项,修改0项,删除0项"));
        QTRY_COMPARE(status(), u"计划已保存:新增1项,修改0项,删除0项"_qs);
        QTRY_COMPARE(sentCount(u"计取"), 2);
        QCOMPARE(lastPayload(u"计取"), QByteArray("unit01[&0&]SB-01"));
        // The flag stays set until the fetch reply arrives.
        QVERIFY(m_window->changed());
        // Only lines of six fields become rows; the reply clears the flag.
        m_server->reply(g(u"计取"), item("21", "SB-01", u"时", "8/30", u"m") + "\r\n" + "22[&1&]SB-01[&1&]a[&1&]b[&1&]c"
                                        + "\r\n" + item("23", "SB-01", u"时", "8/30", u"m") + "[&1&]" + g(u"待删除"));
        QTRY_COMPARE(column(0), QStringList{u"21"_qs});
        QVERIFY(!m_window->changed());
    }

    void peopleChooserFetchesOnceAndKeepsTicks()
    {
        openPlan(u"SB-01");
        QTest::mouseClick(button(u"按钮5"), Qt::LeftButton);
        QVERIFY(chooser()->isVisible());
        QTRY_COMPARE(sentCount(u"用一"), 1);
        QCOMPARE(lastPayload(u"用一"), QByteArray());
        // Of the four fields the list shows three: "@all" is not listed, so item 1 is the third
        // field.
        m_server->reply(g(u"用一"), "dept01[&0&]@all[&0&]" + g(u"张三") + "[&0&]unit01");
        QTRY_COMPARE(people()->count(), 3);
        QCOMPARE(people()->item(1)->text(), u"张三"_qs);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(people()->item(i)->checkState(), Qt::Unchecked);
        people()->item(0)->setCheckState(Qt::Checked);
        people()->item(2)->setCheckState(Qt::Checked);
        QTest::mouseClick(find<QPushButton>(u"按钮3"_qs), Qt::LeftButton);
        // Ticked names are joined with "|" in list order: items 0 and 2 give "dept01|unit01".
        QCOMPARE(edit(u"编辑框2")->text(), u"dept01|unit01"_qs);
        QVERIFY(!chooser()->isVisible());

        // Opened again: no second request, the ticks are still there; cancel keeps the box.
        QTest::mouseClick(button(u"按钮5"), Qt::LeftButton);
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        // The people list is fetched once; reopening the chooser sends no second request.
        QCOMPARE(sentCount(u"用一"), 1);
        QCOMPARE(people()->item(2)->checkState(), Qt::Checked);
        edit(u"编辑框2")->setText(u"typed"_qs);
        // Cancel closes the chooser and keeps what was typed in the recipients box.
        QTest::mouseClick(find<QPushButton>(u"按钮4"_qs), Qt::LeftButton);
        QVERIFY(!chooser()->isVisible());
        QCOMPARE(edit(u"编辑框2")->text(), u"typed"_qs);

        // Nothing ticked empties the box.
        QTest::mouseClick(button(u"按钮5"), Qt::LeftButton);
        people()->item(0)->setCheckState(Qt::Unchecked);
        people()->item(2)->setCheckState(Qt::Unchecked);
        // With nothing ticked, taking the choice empties the recipients box.
        QTest::mouseClick(find<QPushButton>(u"按钮3"_qs), Qt::LeftButton);
        QCOMPARE(edit(u"编辑框2")->text(), QString());
    }

    void menuOverThePeopleListTicksAndNeverMarks()
    {
        openPlan(u"SB-01");
        m_server->reply(g(u"计取"), item("1", "SB-01", u"分", "1", u"a"));
        QTRY_COMPARE(planList()->topLevelItemCount(), 1);
        selectRows({0});
        QTest::mouseClick(button(u"按钮5"), Qt::LeftButton);
        m_server->reply(g(u"用一"), "a[&0&]b[&0&]c");
        QTRY_COMPARE(people()->count(), 3);
        people()->item(1)->setCheckState(Qt::Checked);
        contextMenuOn(people()->viewport());
        QVERIFY(m_window->menu()->isVisible());
        // Over the people list the delete action is hidden, so nothing can be marked from there.
        QVERIFY(!menuItem(u"删除")->isVisible());
        m_window->menu()->hide();
        // Over the people list, invert acts on ticks: item 0 becomes ticked and item 1 unticked.
        menuItem(u"反选")->trigger();
        QCOMPARE(people()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(people()->item(1)->checkState(), Qt::Unchecked);
        menuItem(u"全选")->trigger();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(people()->item(i)->checkState(), Qt::Checked);
        // The plan list's selection was left alone.
        QCOMPARE(planList()->selectedItems().size(), 1);
        QCOMPARE(column(6), QStringList{QString()});
    }

    // The clean row's answer is never used, because no question is asked.
    void closingWithEditsAsksFirst_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("clean") << false << 0 << true;
        QTest::newRow("edited, OK") << true << int(box::kAnswerOk) << true;
        QTest::newRow("edited, Cancel") << true << int(box::kAnswerCancel) << false;
    }
    void closingWithEditsAsksFirst()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        openPlan(u"SB-01");
        if (edited)
            addItem(u"unit01"_qs, u"m"_qs, {u"8"_qs, u"30"_qs});
        // The scripted answer is given to the close question.
        m_ui->prompter.script({answer});
        m_window->close();
        if (edited) {
            QCOMPARE(shownTexts(), QStringList{u"计划定制发生改变，取消保存？"_qs});
            QCOMPARE(m_ui->prompter.shown().first().flags, box::kOkCancel | box::kQuestion);
        } else {
            QVERIFY(m_ui->prompter.shown().isEmpty());
        }
        if (closes) {
            // Closing destroys the window and closes the plans session.
            QTRY_VERIFY(!m_window);
            QVERIFY(!m_ui->client->plans.isOpen());
        } else {
            QVERIFY(m_window->isVisible());
            // Cancel keeps the window open with its one added row.
            QCOMPARE(planList()->topLevelItemCount(), 1);
        }
    }

    void repliesAfterClosingAreDropped()
    {
        openPlan(u"SB-01");
        m_window->close();
        QTRY_VERIFY(!m_window);
        // The spy confirms both replies reach the client even though no editor handles them.
        QSignalSpy arrivals(&m_ui->client->connection, &Connection::messageArrived);
        m_server->reply(g(u"计添"), g(u"计划已保存"));
        m_server->reply(g(u"计取"), item("1", "SB-01", u"分", "1", u"a"));
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QTRY_COMPARE(arrivals.size(), 2);
        // The save reply asked for nothing while no editor was open.
        QCOMPARE(sentCount(u"计取"), 1);
    }

    void aSecondChoiceLeavesTheOpenEditorOnItsDevice()
    {
        openPlan(u"SB-01");
        // A second choice while the editor is open keeps the same window on SB-01 and sends no
        // fetch.
        m_ui->windows->openPlanWindow(DeviceEntry{}, "SB-02");
        QCOMPARE(m_ui->windows->planWindow(), static_cast<QWidget*>(m_window.data()));
        QCOMPARE(edit(u"编辑框1")->text(), u"SB-01"_qs);
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(sentCount(u"计取"), 1);
        // Closed, it opens on the new target.
        m_window->close();
        QTRY_VERIFY(!m_window);
        m_ui->windows->openPlanWindow(DeviceEntry{}, "SB-02");
        // After a close, openPlanWindow creates a new window object, so the pointer is taken
        // again.
        m_window = qobject_cast<PlanWindow*>(m_ui->windows->planWindow());
        QVERIFY(m_window);
        QCOMPARE(edit(u"编辑框1")->text(), u"SB-02"_qs);
        QTRY_COMPARE(sentCount(u"计取"), 2);
        QCOMPARE(lastPayload(u"计取"), QByteArray("unit01[&0&]SB-02"));
    }

    void closingTheUserWindowsDestroysItWithoutAsking()
    {
        openPlan(u"SB-01");
        addItem(u"unit01"_qs, u"m"_qs, {u"8"_qs, u"30"_qs});
        QVERIFY(m_window->changed());
        // The window is destroyed although it has edits, and no close question is asked.
        m_ui->windows->closeUserWindows();
        QTRY_VERIFY(!m_window);
        QVERIFY(m_ui->prompter.shown().isEmpty());
        QVERIFY(!m_ui->windows->planWindow());
        QVERIFY(!m_ui->client->plans.isOpen());
    }
};

QTEST_MAIN(PlanWindowTest)
#include "PlanWindowTest.moc"
