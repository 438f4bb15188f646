#pragma once
// Text rules shared by the workflow document's normalisation and its validation.
#include "Shared/TextTrim.h"

#include <QString>

namespace Pelorin::Internal {

// True when nothing is left after trimming spaces and tabs (line breaks are not trimmed).
inline bool isBlankLine(QStringView text)
{
    return trimmedHorizontallyView(text).isEmpty();
}

// True for a non-empty text of ASCII letters, digits, "_" and "-" only: the form of workflow and
// step ids (a trailing line break included, which a "$" anchor would let through).
inline bool isIdText(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return !text.isEmpty();
}

} // namespace Pelorin::Internal
