/*
 * Tests that MessageBoxPrompter turns an integer flag value into a QMessageBox's icon, standard
 * buttons and stay-on-top hint, and returns a code for the button pressed. Each test arms a
 * zero-delay timer before calling show(). show() blocks in the modal box's own event loop, and the
 * timer fires inside that loop. The timer's lambda inspects the active modal widget and clicks a
 * button, which ends the loop and lets show() return. A second test checks that markup in the text
 * is shown as plain text.
 */
#include "widgets/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace korvane;

class MessageBoxPrompterTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the flag value passed to show(), the icon, buttons and stay-on-top state the
    // box must have, the button the lambda presses, and the value show() must return for that
    // press. The "notice warning" row adds 65536 to 48 and is the only row that expects the
    // stay-on-top hint.
    void mapsFlagsOntoTheBox_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("notice warning") << 48 + 65536 << int(QMessageBox::Warning) << int(QMessageBox::Ok) << true
                                        << int(QMessageBox::Ok) << 1;
        QTest::newRow("question ok cancel")
            << 33 << int(QMessageBox::Question) << int(QMessageBox::Ok | QMessageBox::Cancel) << false
            << int(QMessageBox::Cancel) << 2;
        QTest::newRow("yes no cancel") << 51 << int(QMessageBox::Warning)
                                       << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << false
                                       << int(QMessageBox::No) << 7;
        QTest::newRow("information yes no")
            << 68 << int(QMessageBox::Information) << int(QMessageBox::Yes | QMessageBox::No) << false
            << int(QMessageBox::Yes) << 6;
        QTest::newRow("stop") << 16 << int(QMessageBox::Critical) << int(QMessageBox::Ok) << false
                              << int(QMessageBox::Ok) << 1;
        QTest::newRow("plain") << 0 << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << false << int(QMessageBox::Ok)
                               << 1;
    }
    void mapsFlagsOntoTheBox()
    {
        QFETCH(int, flags);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(bool, onTop);
        QFETCH(int, press);
        QFETCH(int, answer);

        bool inspected = false;
        // The lambda runs only once show() has entered its modal loop. Capturing by reference is
        // sound because show() does not return until the lambda's click closes the box.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failing check inside the lambda returns only from the lambda, not from the test.
            // That leaves inspected false, so the check after show() reports it.
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Korvane"));
            QCOMPARE(box->text(), QStringLiteral(u"请检查"));
            QCOMPARE(int(box->icon()), icon);
            QCOMPARE(int(box->standardButtons()), buttons);
            QCOMPARE(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
            inspected = true;
            // The click closes the box. The pressed button alone decides show()'s result, which is
            // compared with the row's answer.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        MessageBoxPrompter prompter;
        QCOMPARE(prompter.show(QStringLiteral(u"请检查"), flags), answer);
        // inspected proves the lambda ran to its end, so every check on the box was actually made.
        QVERIFY(inspected);
    }

    // A nickname, a share message or a notice of the server with markup in it: the box shows the
    // text as it is, and no link in it can be followed.
    void showsMarkupAsText()
    {
        const QString text = QStringLiteral(u"see <i>file</i> & <a href=\"http://x\">x</a> <img src=\"y.png\">");
        Qt::TextFormat boxFormat = Qt::AutoText;
        QList<Qt::TextFormat> labelFormats; // of the labels that show the text
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a box, boxFormat stays AutoText and labelFormats stays empty, so both final
            // comparisons fail.
            if (!box)
                return;
            boxFormat = box->textFormat();
            // All child labels are searched because the label showing the text is internal to
            // QMessageBox. Exactly one label may hold the text, and only as PlainText; a second
            // copy or a rich-text label fails the list comparison.
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() == text)
                    labelFormats.append(label->textFormat());
            }
            box->button(QMessageBox::Ok)->click();
        });
        MessageBoxPrompter prompter;
        // The answer is not checked here; only the way the text is shown matters.
        prompter.show(text, 64 + 65536);
        QCOMPARE(boxFormat, Qt::PlainText);
        QCOMPARE(labelFormats, QList<Qt::TextFormat>{Qt::PlainText});
    }
};

QTEST_MAIN(MessageBoxPrompterTest)
#include "MessageBoxPrompterTest.moc"
