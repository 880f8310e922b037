#pragma once

#include <QString>

namespace corvane {

// The text with the letters A to Z made small and nothing else changed: the
// program's case changes never touch other letters.
inline QString lowerAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return text;
}

} // namespace corvane
