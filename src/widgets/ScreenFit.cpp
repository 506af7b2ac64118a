#include "widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace korvane {
namespace {

// Title bar and borders as the common desktops draw them, for a window whose frame the window
// system has not told yet (on X11 it is known only once the window is mapped).
constexpr QMargins kTypicalFrame(8, 31, 8, 8);

QMargins FrameOf(QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QWindow* handle = window->windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    return known.isNull() ? kTypicalFrame : known;
}

QScreen* ScreenOf(QWidget* window)
{
    if (QScreen* screen = QGuiApplication::screenAt(window->geometry().center()))
        return screen;
    if (QScreen* screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// Fits its window whenever it is shown or changes screens.
class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), m_window(window), m_designMinimum(window->minimumSize())
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            watchScreen();
            fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchScreen()
    {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle == m_watched)
            return;
        m_watched = handle;
        connect(handle, &QWindow::screenChanged, this, [this] {
            if (m_window->isVisible())
                fit();
        });
    }

    void fit()
    {
        QScreen* screen = ScreenOf(m_window);
        if (!screen)
            return;
        const WindowFit fit =
            FitWindow(m_window->geometry(), m_designMinimum, screen->availableGeometry(), FrameOf(m_window));
        // The minimum first: a window never takes a size below its minimum.
        m_window->setMinimumSize(fit.minimumSize);
        if (fit.geometry == m_window->geometry())
            return;
        // A window that was never placed keeps being placed by the system (a dialog centred on
        // its parent, which keeps it on the screen too); only its size is fitted.
        if (m_window->testAttribute(Qt::WA_Moved))
            m_window->setGeometry(fit.geometry);
        else
            m_window->resize(fit.geometry.size());
    }

    QWidget* m_window;
    QSize m_designMinimum;
    QPointer<QWindow> m_watched;
};

} // namespace

WindowFit FitWindow(const QRect& geometry, const QSize& minimumSize, const QRect& available, const QMargins& frame)
{
    const QSize room(qMax(1, available.width() - frame.left() - frame.right()),
                     qMax(1, available.height() - frame.top() - frame.bottom()));
    const QSize minimum = minimumSize.boundedTo(room);
    const QSize size = geometry.size().boundedTo(room).expandedTo(minimum);

    // The frame's top left corner: as wanted where the frame fits, else moved in; the top and
    // left edges win on an area smaller than the frame itself, so the title bar stays reachable.
    const QSize outer = size.grownBy(frame);
    const int left =
        qMax(available.left(), qMin(geometry.left() - frame.left(), available.right() + 1 - outer.width()));
    const int top = qMax(available.top(), qMin(geometry.top() - frame.top(), available.bottom() + 1 - outer.height()));
    return {QRect(QPoint(left + frame.left(), top + frame.top()), size), minimum};
}

void KeepOnScreen(QWidget* window)
{
    new ScreenKeeper(window);
}

} // namespace korvane
