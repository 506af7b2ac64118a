#pragma once

#include <QValidator>

namespace korvane {

// Keeps control characters out of a one-line edit box. A paste can bring line breaks, which
// the box cannot show and which would split the lines of a request or a line of config.ini.
// They are removed as they arrive; everything else stays as typed, and the cursor keeps its
// place in the remaining text. (Texts put in with setText are not validated.)
class SingleLineValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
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
        return Acceptable;
    }
};

} // namespace korvane
