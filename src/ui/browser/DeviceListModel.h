#pragma once

#include "base/DeviceIndex.h"

#include <QAbstractListModel>
#include <QIcon>

namespace korvane {

// The device list: one row per shown entry of the device index, in index order. The caption is
// the number, or the name when names are shown; the item value (Qt::UserRole) is the deviceId
// read as an integer. Captions are decoded only for the rows the view asks for; a list of every
// entry keeps only their count, and a search result its entry numbers.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kItemValueRole = Qt::UserRole;

    explicit DeviceListModel(const DeviceIndex& index, QObject* parent = nullptr);

    // Shows every entry of the index, or the given ones.
    void showAll();
    void showRows(QList<qsizetype> rows);
    void clear();
    void setShowNames(bool showNames);

    // The index entry behind a list row.
    qsizetype entryOf(int row) const;
    int itemValue(int row) const;
    // The device of a list row; an empty entry for a row that is not there.
    DeviceEntry entry(int row) const;
    QString caption(int row) const;
    // The caption as the index holds it (GBK).
    QByteArray captionBytes(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void show(QList<qsizetype> rows, qsizetype allCount);

    const DeviceIndex& m_index;
    // The shown entries: the first m_allCount of the index when it is positive, else m_rows.
    QList<qsizetype> m_rows;
    qsizetype m_allCount = 0;
    bool m_showNames = false;
    QIcon m_icon;
};

} // namespace korvane
