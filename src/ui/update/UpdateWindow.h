#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace korvane {

class Prompter;
class UpdateDownload;
class PartStatusBar;

// Where the update window stands: its frame in the lower right corner of the screen's
// available area (the screen without the taskbar, wherever the taskbar is).
QPoint LowerRightPlace(const QSize& frameSize, const QRect& available);

// Shows the download of a client update: the announced size, a progress bar and "已完成：" with
// the percentage. It asks the server for the update when it is created; the download itself
// is the client's UpdateDownload. Closing it during the download asks first.
class UpdateWindow : public QWidget
{
    Q_OBJECT

public:
    UpdateWindow(UpdateDownload& download, Prompter& prompter, QWidget* parent = nullptr);

signals:
    // The window has closed (after the update ended, or confirmed by the user).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showProgress(int percent);
    // The update is over: the window closes without asking.
    void finish();

    UpdateDownload& m_download;
    Prompter& m_prompter;
    QGroupBox* m_group = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    PartStatusBar* m_status = nullptr;
    bool m_placed = false;
    bool m_finished = false;
};

} // namespace korvane
