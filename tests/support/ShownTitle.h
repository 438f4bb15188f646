#pragma once
// A table of names a header shows bounded: one with an ampersand, shown as it came, and one too long,
// shown as its start cut with "…".
#include "Shared/OutsideText.h"

#include <QString>
#include <QTest>

namespace Pelorin::Test {

// The columns "name" and "shown" (empty: the name's start, cut with "…") and their rows.
inline void addShownTitleRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an ampersand") << QStringLiteral("R&D nightly") << QStringLiteral("R&D nightly");
    QTest::newRow("2,000 letters") << QString(2000, u'n') << QString();
}

// Whether `text` is `shown`, or where that is empty, a start of `name` within the shown limit, cut
// with "…".
inline bool showsTitle(const QString &text, const QString &name, const QString &shown)
{
    if (!shown.isEmpty())
        return text == shown;
    return text.size() <= OutsideText::shownLimit && text.endsWith(u'\u2026')
        && name.startsWith(text.chopped(1));
}

} // namespace Pelorin::Test
