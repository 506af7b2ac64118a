#pragma once

// The README's pictures from the tests that show a window: with KORVANE_SHOT_DIR set (under a
// real display), `widget` raised, given time to paint, and saved there as `file`.
#include <QString>
#include <QWidget>
#include <QtTest>

// True when nothing was asked for, or the picture was saved.
inline bool SaveWindowShot(QWidget* widget, const QString& file)
{
    const QString shots = qEnvironmentVariable("KORVANE_SHOT_DIR");
    if (shots.isEmpty())
        return true;
    widget->raise();
    widget->activateWindow();
    QTest::qWait(800);
    return widget->grab().save(shots + u'/' + file);
}
