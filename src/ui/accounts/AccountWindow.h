#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace korvane {

class AccountSession;
class CaptionLabel;

// Changes the logged-in user's password or nickname with one "改密" request, in the mode it is
// made with. In nickname mode the three
// password boxes are disabled and the nickname box has the focus. Confirm sends and closes
// (accepted) once the input passes; a refused input is shown with a stop icon and the window
// stays open. Cancel closes (rejected) and sends nothing. Meant to be opened modally over the
// main window.
class AccountWindow : public QDialog
{
    Q_OBJECT

public:
    AccountWindow(AccountSession& account, bool nicknameMode, QWidget* parent = nullptr);

    bool nicknameMode() const { return m_nicknameMode; }

    // What the confirm button does.
    void confirm();

private:
    void buildControls();
    void enterNicknameMode();

    AccountSession& m_account;
    const bool m_nicknameMode;

    CaptionLabel* m_captions = nullptr;          // 透明标签1
    QLineEdit* m_currentPasswordEdit = nullptr;  // 编辑框1
    QLineEdit* m_newPasswordEdit = nullptr;      // 编辑框2
    QLineEdit* m_newPasswordAgainEdit = nullptr; // 编辑框3
    QLineEdit* m_nicknameEdit = nullptr;         // 编辑框4
    QPushButton* m_confirmButton = nullptr;      // 按钮1
    QPushButton* m_cancelButton = nullptr;       // 按钮2
};

} // namespace korvane
