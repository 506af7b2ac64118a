/*
 * Maps list rows to device-index entries without copying the index, holding either a count meaning
 * the first N entries or an explicit list of entry numbers, each swapped in by a full model reset.
 * Every per-row accessor goes through entryOf, so a row out of range or past the index's current
 * size gives -1 and an empty or zero result.
 */
#include "ui/browser/DeviceListModel.h"

#include "base/DeviceIndex.h"
#include "text/Gbk.h"
#include "text/TextToInteger.h"


namespace korvane {

DeviceListModel::DeviceListModel(const DeviceIndex& index, QObject* parent)
    : QAbstractListModel(parent), m_index(index), m_icon(QStringLiteral(":/pictures/device.png"))
{}

void DeviceListModel::showAll()
{
    // Passing the index size as allCount shows every entry while m_rows stays empty.
    show({}, m_index.size());
}

void DeviceListModel::showRows(QList<qsizetype> rows)
{
    show(std::move(rows), 0);
}

void DeviceListModel::clear()
{
    // An empty list with a zero count makes rowCount 0.
    show({}, 0);
}

void DeviceListModel::show(QList<qsizetype> rows, qsizetype allCount)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_allCount = allCount;
    endResetModel();
}

void DeviceListModel::setShowNames(bool showNames)
{
    m_showNames = showNames;
}

qsizetype DeviceListModel::entryOf(int row) const
{
    // A positive count maps a row to the same entry number; otherwise the row indexes m_rows, with
    // -1 past its end. The size check also turns entry numbers that reach past the index into -1.
    const qsizetype entry = m_allCount > 0 ? (row >= 0 && row < m_allCount ? row : -1) : m_rows.value(row, -1);
    return entry < m_index.size() ? entry : -1;
}

int DeviceListModel::itemValue(int row) const
{
    const qsizetype entry = entryOf(row);
    return entry < 0 ? 0 : TextToInteger(m_index.field(entry, DeviceField::Id));
}

DeviceEntry DeviceListModel::entry(int row) const
{
    const qsizetype entry = entryOf(row);
    return entry < 0 ? DeviceEntry{} : m_index.entry(entry);
}

QByteArray DeviceListModel::captionBytes(int row) const
{
    const qsizetype entry = entryOf(row);
    if (entry < 0)
        return {};
    return m_index.field(entry, m_showNames ? DeviceField::Name : DeviceField::Number).toByteArray();
}

QString DeviceListModel::caption(int row) const
{
    const qsizetype entry = entryOf(row);
    if (entry < 0)
        return {};
    return gbk::decode(m_index.field(entry, m_showNames ? DeviceField::Name : DeviceField::Number));
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_allCount > 0 ? m_allCount : m_rows.size());
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past rowCount give an empty value for every role.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return caption(index.row());
    case Qt::DecorationRole:
        return m_icon;
    case kItemValueRole:
        return itemValue(index.row());
    default:
        return {};
    }
}

} // namespace korvane
