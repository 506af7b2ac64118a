#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

namespace korvane {

// An integer box with up and down arrows whose text is the user's: only digits and the minus
// sign can be typed, but the text is not clamped or reformatted, so a value outside the limits
// stays until the window's own range check replaces it (and leading zeros stay as typed). The
// arrows step the value within the limits. The box is as narrow as its design place (24
// pixels), so the edit has no frame of its own and a slightly smaller font: two digits fit.
class TimeSpinBox : public QFrame
{
    Q_OBJECT

public:
    explicit TimeSpinBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setLimits(int lower, int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    // What an arrow does: the value plus `steps`, kept within the limits.
    void stepBy(int steps);
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void textChanged(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 0;
};

} // namespace korvane
