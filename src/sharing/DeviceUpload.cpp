/*
 * Feeds the saved archive's upload through the shared pull pump. The cache file and path come from
 * the records, and the end payload joins the digest with the device number.
 */
#include "sharing/DeviceUpload.h"

#include "base/Records.h"
#include "sharing/ChunkPump.h"
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

namespace korvane {

PullAnswer PumpDeviceUpload(Records& records, Sender& sender)
{
    TransferState& transfer = records.transfer;
    const QByteArray deviceNumber = transfer.device.deviceNumber();
    return AnswerUploadPull({transfer.cacheFile, transfer.cachePath, code::kUploadPiece, code::kUploadDone,
                             [&](const QByteArray& digest) {
                                 return Joined({digest, deviceNumber});
                             }},
                            sender);
}

} // namespace korvane
