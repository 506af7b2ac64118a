#include "archive/ArchiveLog.h"

Q_LOGGING_CATEGORY(lcArchive, "korvane.archive", QtInfoMsg)
