#pragma once

#include "sharing/ChunkPump.h"

namespace korvane {

class Sender;
struct Records;

// Answers the server's "上传" pull for the saved archive: the next piece of the cache file, or
// at its end "上完" with the file's digest and the device number. A pull while no cache file is
// open for reading is ignored.
PullAnswer PumpDeviceUpload(Records& records, Sender& sender);

} // namespace korvane
