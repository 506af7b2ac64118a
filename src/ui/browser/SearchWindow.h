#pragma once

#include "wire/SearchPayload.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace korvane {

class DeviceSearch;

// The search over every unit the user may browse: a text box, the hits of one page with their
// number, name, unit and department, the count found (and the cap, when more matched), and the
// pages before and after. Choosing a hit (double click, Enter or "定位(&L)") hands it to the
// main window, which selects its unit in the tree and the device in the list. The window shows
// only the answer to the request it made last.
class SearchWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SearchWindow(DeviceSearch& search, QWidget* parent = nullptr);

    // Puts `text` into the box and searches from the first hit.
    void searchFor(const QString& text);
    // Searches the box's text from hit `offset` on.
    void find(int offset);
    // Hands the current hit on, when there is one.
    void chooseCurrent();

    QLineEdit* textBox() const { return m_text; }
    QTreeWidget* hitList() const { return m_hits; }
    QString statusText() const;
    // The page shown last (empty before the first answer).
    const search::Page& page() const { return m_page; }

signals:
    void hitChosen(const korvane::search::Hit& hit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onPage(const search::Page& page);
    void showPageButtons();

    DeviceSearch& m_search;
    int m_awaited = 0; // the number of the request whose answer is shown next
    search::Page m_page;

    QLineEdit* m_text = nullptr;
    QPushButton* m_findButton = nullptr;
    QTreeWidget* m_hits = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_range = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_locateButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace korvane
