#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace korvane {
namespace {

QMessageBox::Icon iconFor(int flags)
{
    switch (flags & 0xF0) {
    case box::kStop:
        return QMessageBox::Critical;
    case box::kQuestion:
        return QMessageBox::Question;
    case box::kWarning:
        return QMessageBox::Warning;
    case box::kInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet
{
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

// The lowest digit: 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No,
// 5 Retry Cancel.
ButtonSet buttonsFor(int flags)
{
    switch (flags & 0xF) {
    case 1:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case 2:
        return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort};
    case 3:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
    case 4:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case 5:
        return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry};
    default:
        return {QMessageBox::Ok, QMessageBox::Ok};
    }
}

int answerFor(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return box::kAnswerOk;
    case QMessageBox::Cancel:
        return box::kAnswerCancel;
    case QMessageBox::Abort:
        return 3;
    case QMessageBox::Retry:
        return 4;
    case QMessageBox::Ignore:
        return 5;
    case QMessageBox::Yes:
        return box::kAnswerYes;
    case QMessageBox::No:
        return box::kAnswerNo;
    default:
        return box::kAnswerCancel;
    }
}

} // namespace

int MessageBoxPrompter::ask(const QString& text, int flags)
{
    const ButtonSet set = buttonsFor(flags);
    QMessageBox message(iconFor(flags), QStringLiteral("Korvane"), text, set.buttons, QApplication::activeWindow());
    // Texts come from the server and from other users: they are shown, never read as markup.
    message.setTextFormat(Qt::PlainText);
    message.setDefaultButton(set.defaultButton);
    if (flags & box::kForeground) {
        message.setWindowFlag(Qt::WindowStaysOnTopHint);
        message.raise();
        message.activateWindow();
    }
    const int pressed = message.exec();
    // Closing the box with Escape or its close button counts as Cancel, or as OK for a box
    // that has only OK, as a message box does.
    if (pressed == QMessageBox::NoButton || pressed == QMessageBox::Escape)
        return (flags & 0xF) == 0 ? box::kAnswerOk : box::kAnswerCancel;
    return answerFor(pressed);
}

} // namespace korvane
