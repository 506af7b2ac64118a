#pragma once

#include <QObject>

class QAbstractItemView;
class QModelIndex;

namespace korvane {

// Shows an item's whole text as its tooltip when the view cuts the text off (a narrow column or
// view); an item that shows whole gets no tooltip of this kind. Lives as long as the view.
class TruncatedTextTips : public QObject
{
public:
    explicit TruncatedTextTips(QAbstractItemView* view);

    // Whether the view shows the text of `index` only in part, as the view stands now.
    static bool isTruncated(const QAbstractItemView* view, const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
    QObject* m_viewport;
};

} // namespace korvane
