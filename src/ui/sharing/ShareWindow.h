#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace korvane {

class CaptionLabel;
class Prompter;
class ShareSession;
class PartStatusBar;

// "一键分享": shows the handed file and its upload, then the server's user list; the user writes
// a message, ticks recipients and sends it with the file's identifier. A window that is not
// modal; the client's ShareSession is open for as long as it exists, and a new hand-off reuses
// it.
class ShareWindow : public QWidget
{
    Q_OBJECT

public:
    ShareWindow(ShareSession& share, Prompter& prompter, QWidget* parent = nullptr);
    ~ShareWindow() override;

    // "发送&S": the checks in order, the question, then "企消".
    void send();
    // "全选" and "反选".
    void tickAll();
    void invertTicks();
    // The right-click menu of the user list, popped up only when the list has a current item.
    // Returns whether it was shown.
    bool popupMenu(const QPoint& globalPos);

    QMenu* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void showFile(const QString& path, bool opened);
    void showProgress(qint64 sent, qint64 size);
    void showUsers(const QList<QByteArray>& names);
    void showStatus(const QString& text);

    ShareSession& m_share;
    Prompter& m_prompter;
    int m_opening = 0;

    CaptionLabel* m_captions = nullptr;   // 透明标签1
    QLineEdit* m_messageEdit = nullptr;   // 编辑框1
    QPushButton* m_sendButton = nullptr;  // 按钮1
    QLineEdit* m_fileEdit = nullptr;      // 编辑框2
    QLineEdit* m_fileIdEdit = nullptr;    // 编辑框3
    QListWidget* m_userList = nullptr;    // 选表1
    PartStatusBar* m_statusBar = nullptr; // 状态条1
    QMenu* m_menu = nullptr;              // 右键
};

} // namespace korvane
