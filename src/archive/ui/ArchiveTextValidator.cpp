/*
 * Rejects any edit-box text that contains the marker "[&0&]"; all other text is Acceptable.
 */
#include "archive/ui/ArchiveTextValidator.h"

namespace korvane {

QValidator::State ArchiveTextValidator::validate(QString& input, int& pos) const
{
    SingleLineValidator::validate(input, pos);
    return input.contains(QLatin1String("[&0&]")) ? Invalid : Acceptable;
}

} // namespace korvane
