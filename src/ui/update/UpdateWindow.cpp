/*
 * Shows an UpdateDownload's progress in a small window of fixed size. The constructor lays out the
 * controls, connects the download's signals and only then asks for the update, so the size text,
 * the percentages and the end reach the window. On its first show the window moves to the lower
 * right of its screen. Closing it before `finish` asks the user through the Prompter and stops the
 * download on Yes; closing it after `finish` does not ask. `closed` is emitted only for an
 * accepted close.
 */
#include "ui/update/UpdateWindow.h"

#include "base/Prompter.h"
#include "update/UpdateDownload.h"
#include "widgets/DesignPlace.h"
#include "widgets/PartStatusBar.h"
#include "widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace korvane {

QPoint LowerRightPlace(const QSize& frameSize, const QRect& available)
{
    // The +1 turns Qt's inclusive right and bottom edges into the edge just past the last pixel:
    // an available area from 0 to 1919 and a frame 460 wide give x = 1920 − 460 = 1460.
    return {available.right() + 1 - frameSize.width(), available.bottom() + 1 - frameSize.height()};
}

UpdateWindow::UpdateWindow(UpdateDownload& download, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_download(download), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral(u"更新 Korvane"));
    setFixedSize(456, 125);

    m_group = placeControl(new QGroupBox(this), "分组框1", 4, 1, 440, 72);
    m_sizeLabel = placeControl(new QLabel(QStringLiteral(u"文件大小："), m_group), "透明标签1", 8, 16, 148, 24);
    m_sizeLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_sizeLabel->setTextFormat(Qt::PlainText);
    m_progress = placeControl(new QProgressBar(m_group), "进度条1", 8, 48, 424, 16);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_status = placeControl(new PartStatusBar({}, this), "状态条1", 0, 82, 444, 20);
    m_status->setPartText(0, QStringLiteral(u"已完成："));

    connect(&download, &UpdateDownload::sizeAnnounced, m_sizeLabel, &QLabel::setText);
    connect(&download, &UpdateDownload::progressed, this, &UpdateWindow::showProgress);
    connect(&download, &UpdateDownload::finished, this, &UpdateWindow::finish);
    KeepOnScreen(this);
    // The request comes after the connections, so every signal the download emits from here on
    // reaches the window.
    download.request();
}

void UpdateWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    // The flag limits the move to the first show, so a window the user has moved stays where it is
    // when it is shown again.
    m_placed = true;
    // Placed once it is shown, when the window system has given it its frame.
    QTimer::singleShot(0, this, [this] {
        if (QScreen* shown = screen())
            move(LowerRightPlace(frameGeometry().size(), shown->availableGeometry()));
    });
}

void UpdateWindow::showProgress(int percent)
{
    m_progress->setValue(percent);
    m_status->setPartText(0, QStringLiteral(u"已完成：") + QString::number(percent) + QLatin1Char('%'));
}

void UpdateWindow::finish()
{
    m_finished = true;
    close();
}

void UpdateWindow::closeEvent(QCloseEvent* event)
{
    if (!m_finished) {
        const int answer = m_prompter.show(QStringLiteral(u"程序正在自动更新,请确认是否关闭更新程序？"),
                                           box::kYesNo | box::kInformation);
        // Any answer other than Yes leaves the window open and the download running.
        if (answer != box::kAnswerYes) {
            event->ignore();
            return;
        }
        // The download stops here; what arrives afterwards is not taken. The staging file stays.
        m_finished = true;
        m_download.stop();
    }
    event->accept();
    // Emitted only after the close is accepted; an ignored close returns above without it.
    emit closed();
}

} // namespace korvane
