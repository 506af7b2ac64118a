#pragma once

#include <QByteArray>
#include <QObject>

namespace korvane {

class Dispatcher;
struct Records;

// The protocol state of browsing: the organization tree reply ("树名") and the device index
// reply ("设名"), which replaces the records' device index.
class OrgBrowser : public QObject
{
    Q_OBJECT

public:
    OrgBrowser(Records& records, Dispatcher& dispatcher, QObject* parent = nullptr);

signals:
    // The tree reply's text (up to its first zero byte). Nothing keeps it: a reply that arrives
    // while no window listens is dropped.
    void treeArrived(const QByteArray& text);
    // The device index is about to be replaced, then has been.
    void indexAboutToBeReplaced();
    void indexReplaced();

private:
    Records& m_records;
};

} // namespace korvane
