#include "archive/ui/ArchiveTextValidator.h"

namespace korvane {

QValidator::State ArchiveTextValidator::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    int removedBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char16_t c = input[i].unicode();
        if (c < 0x20 || c == 0x7F) {
            if (i < pos)
                ++removedBeforeCursor;
            continue;
        }
        kept.append(input[i]);
    }
    if (kept.size() != input.size()) {
        input = kept;
        pos -= removedBeforeCursor;
    }
    return input.contains(QLatin1String("[&0&]")) ? Invalid : Acceptable;
}

} // namespace korvane
