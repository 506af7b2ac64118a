/*
 * Runs the single-line check first, ignoring its verdict, then refuses any text that contains the
 * archive field separator.
 */
#include "ui/archive/ArchiveTextValidator.h"

#include "wire/Separators.h"

namespace korvane {

QValidator::State ArchiveTextValidator::validate(QString& input, int& pos) const
{
    SingleLineValidator::validate(input, pos);
    return input.contains(QLatin1StringView(separator::kField.data(), separator::kField.size())) ? Invalid : Acceptable;
}

} // namespace korvane
