/*
 * Defines lcOffline, the category of the offline mode's log messages.
 */
#include "offline/OfflineLog.h"

Q_LOGGING_CATEGORY(lcOffline, "korvane.offline")
