/*
 * Runs the share window. The constructor connects ShareSession's signals for the handed file,
 * upload progress and outcome, user list and message answers to the controls, then opens the
 * session; the destructor closes the same opening. The identifier box is filled only by a
 * successful upload and cleared by each new hand-off, and send reads it back with the message and
 * the ticked users. CheckShareSend decides the refusal, the question and the recipients, and the
 * session sends only after the user confirms. The user list's right-click menu offers tick all and
 * invert.
 */
#include "ui/sharing/ShareWindow.h"

#include "base/Prompter.h"
#include "sharing/ShareSend.h"
#include "sharing/ShareSession.h"
#include "text/DateTimeText.h"
#include "text/Gbk.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/PartStatusBar.h"
#include "widgets/PlainText.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLineValidator.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace korvane {

ShareWindow::ShareWindow(ShareSession& share, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_share(share), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ShareWindow"));
    setWindowTitle(QStringLiteral(u"一键分享"));
    setGeometry(50, 50, 635, 432);
    KeepOnScreen(this);
    buildControls();
    buildMenu();

    ShareSession& session = m_share;
    connect(&session, &ShareSession::fileHanded, this, &ShareWindow::showFile);
    connect(&session, &ShareSession::progress, this, &ShareWindow::showProgress);
    // The identifier is kept in the disabled box, and send reads it back from there.
    connect(&session, &ShareSession::uploadSucceeded, this, [this](const QByteArray& fileId) {
        m_fileIdEdit->setText(gbk::decode(fileId));
        showStatus(QStringLiteral(u"文件上传成功,请选择用户进行发送"));
    });
    connect(&session, &ShareSession::uploadFailed, this,
            [this] { showStatus(QStringLiteral(u"文件上传失败,未能分享,请重新分享该文件")); });
    connect(&session, &ShareSession::uploadInterrupted, this,
            [this] { showStatus(QStringLiteral(u"连接已断开,重新登录后将重新上传该文件")); });
    connect(&session, &ShareSession::uploadRestarted, this,
            [this] { showStatus(QStringLiteral(u"正在重新上传该文件")); });
    // Another user logged in: this window showed the earlier user's file and recipients.
    connect(&session, &ShareSession::handOffDropped, this, &QWidget::close);
    connect(&session, &ShareSession::usersArrived, this, &ShareWindow::showUsers);
    connect(&session, &ShareSession::messageAnswered, this,
            [this](const QByteArray& text) { showStatus(gbk::decode(text)); });
    // m_opening is the token the destructor returns to close.
    m_opening = session.open();
}

ShareWindow::~ShareWindow()
{
    m_share.close(m_opening);
}

void ShareWindow::buildControls()
{
    m_captions =
        placeControl(new CaptionLabel(QStringLiteral(u"消息内容\r\n\r\n\r\n上传文件\r\n\r\n\r\n  上传ID"), this, 12.5),
                     "透明标签1", 8, 14, 56, 90);
    m_messageEdit = placeControl(new QLineEdit(this), "编辑框1", 64, 8, 360, 24);
    m_messageEdit->setValidator(new SingleLineValidator(m_messageEdit));
    m_sendButton = placeControl(new QPushButton(QStringLiteral(u"发送&S"), this), "按钮1", 440, 8, 80, 24);
    m_sendButton->setAutoDefault(false);
    // The path is shown for the user to see; what is uploaded is the handed file.
    m_fileEdit = placeControl(new QLineEdit(this), "编辑框2", 64, 45, 240, 24);
    m_fileIdEdit = placeControl(new QLineEdit(this), "编辑框3", 64, 82, 144, 24);
    // The user cannot type an identifier; only a successful upload fills it.
    m_fileIdEdit->setEnabled(false);
    m_userList = placeControl(new QListWidget(this), "选表1", 0, 112, 624, 248);
    m_userList->viewport()->installEventFilter(this);
    m_statusBar = placeControl(new PartStatusBar({}, this), "状态条1", 0, 384, 629, 20);

    connect(m_sendButton, &QPushButton::clicked, this, &ShareWindow::send);
}

void ShareWindow::buildMenu()
{
    m_menu = new QMenu(QStringLiteral(u"右键"), this);
    m_menu->setObjectName(QStringLiteral(u"右键"));
    for (const auto& [caption, action] : {std::pair{QStringLiteral(u"全选"), &ShareWindow::tickAll},
                                          std::pair{QStringLiteral(u"反选"), &ShareWindow::invertTicks}}) {
        QAction* item = m_menu->addAction(caption);
        item->setObjectName(caption);
        connect(item, &QAction::triggered, this, action);
    }
}

void ShareWindow::showStatus(const QString& text)
{
    // Each status line starts with the time stamp, decoded from GBK like the other texts.
    m_statusBar->setPartText(0, gbk::decode(TimeStamp()) + text);
}

void ShareWindow::showFile(const QString& path, bool opened)
{
    // The box is narrower than most paths: the end, with the file name, stays in view.
    m_fileEdit->setText(path);
    m_fileEdit->setCursorPosition(int(path.size()));
    // The tooltip carries the whole path, which the narrow box cannot show.
    m_fileEdit->setToolTip(PlainToolTip(path));
    // Each hand-off is its own: the identifier and the recipients chosen for an earlier file
    // are not this one's. The identifier comes with this file's upload.
    m_fileIdEdit->clear();
    for (int i = 0; i < m_userList->count(); ++i)
        m_userList->item(i)->setCheckState(Qt::Unchecked);
    // On success the status is cleared, so messages about an earlier file do not remain.
    m_statusBar->setPartText(0, opened ? QString() : QStringLiteral(u"文件无法打开,未上传"));
}

void ShareWindow::showProgress(qint64 sent, qint64 size)
{
    // Progress replaces the status without a time stamp; the outcome messages add one.
    m_statusBar->setPartText(0, QStringLiteral(u"正在上传 %1 / %2 字节").arg(sent).arg(size));
}

void ShareWindow::showUsers(const QList<QByteArray>& names)
{
    // A new list starts with every user unticked.
    m_userList->clear();
    for (const QByteArray& name : names) {
        auto* item = new QListWidgetItem(gbk::decode(name), m_userList);
        // The raw GBK bytes are kept with the item, and send uses them as they are instead of
        // encoding the shown text again.
        item->setData(Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void ShareWindow::send()
{
    QList<QByteArray> names;
    // Parallel to names: index i of both lists describes the same list item.
    QList<bool> ticked;
    for (int i = 0; i < m_userList->count(); ++i) {
        const QListWidgetItem* item = m_userList->item(i);
        names.append(item->data(Qt::UserRole).toByteArray());
        ticked.append(item->checkState() == Qt::Checked);
    }
    const QByteArray content = gbk::encode(m_messageEdit->text());
    const QByteArray fileId = gbk::encode(m_fileIdEdit->text());
    const ShareSendCheck check = CheckShareSend(content, fileId, names, ticked);
    // Any refusal stops the send before the question is asked.
    if (!check.refusal.isEmpty()) {
        m_prompter.show(check.refusal, box::kOk | box::kStop);
        return;
    }
    // The window may be destroyed while the question is shown; nothing is sent then.
    QPointer<ShareWindow> self(this);
    const int answer = m_prompter.show(check.question(), box::kOkCancel | box::kQuestion);
    if (!self || answer != box::kAnswerOk)
        return;
    m_share.sendMessage(check.recipients, content, fileId);
}

void ShareWindow::tickAll()
{
    for (int i = 0; i < m_userList->count(); ++i)
        m_userList->item(i)->setCheckState(Qt::Checked);
}

void ShareWindow::invertTicks()
{
    for (int i = 0; i < m_userList->count(); ++i) {
        QListWidgetItem* item = m_userList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

bool ShareWindow::popupMenu(const QPoint& globalPos)
{
    // Without a current item, no menu appears; eventFilter still consumes the right click.
    if (m_userList->currentRow() == -1)
        return false;
    m_menu->popup(globalPos);
    return true;
}

bool ShareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_userList->viewport() && event->type() == QEvent::ContextMenu) {
        popupMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumed whether or not the menu appeared, so the list does not handle the context menu
        // event itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
