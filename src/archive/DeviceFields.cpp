/*
 * Copies the editor's three shown fields into the device opened last, then mirrors them into that
 * device's index entry so the list matches the open device.
 */
#include "archive/DeviceFields.h"

#include "base/Records.h"

namespace korvane {

void CommitShownFields(Records& records, const ShownFields& fields)
{
    DeviceEntry& device = records.transfer.device;
    if (fields.viewPassword)
        device.field(DeviceField::ViewPassword) = *fields.viewPassword;
    device.field(DeviceField::ComponentsShown) = fields.componentsShown;
    device.field(DeviceField::ChangesShown) = fields.changesShown;

    DeviceIndex& index = records.deviceIndex;
    // An empty id or one not in the index leaves only the opened device updated.
    const qsizetype entry = device.deviceId().isEmpty() ? -1 : index.findById(device.deviceId());
    if (entry < 0)
        return;
    for (const DeviceField field : {DeviceField::ComponentsShown, DeviceField::ChangesShown, DeviceField::ViewPassword})
        index.setField(entry, field, device.field(field));
}

} // namespace korvane
