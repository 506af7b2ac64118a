#include "browser/OrgBrowser.h"

#include "base/Records.h"
#include "net/Dispatcher.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"

namespace korvane {

OrgBrowser::OrgBrowser(Records& records, Dispatcher& dispatcher, QObject* parent) : QObject(parent), m_records(records)
{
    dispatcher.on(code::kTreeNames,
                  [this](const Message& m) { emit treeArrived(PayloadText(m.payload).toByteArray()); });
    dispatcher.on(code::kNodeIndex, [this](const Message& m) {
        emit indexAboutToBeReplaced();
        m_records.deviceIndex = DeviceIndex::FromReply(m.payload);
        emit indexReplaced();
    });
}

} // namespace korvane
