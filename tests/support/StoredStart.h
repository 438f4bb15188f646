#pragma once
// Whether an editor holds a stored text too long to edit as the stored-text kit opens it: its
// start, read-only. Empty when it does; else what it holds instead.
#include "Shared/OutsideText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace Pelorin::Test {

inline QString notItsStart(const QPlainTextEdit *editor)
{
    if (!editor)
        return QStringLiteral("no editor");
    if (!editor->isReadOnly())
        return QStringLiteral("editable");
    const qsizetype size = editor->toPlainText().size();
    return size <= OutsideText::detailLimit + 1 ? QString() : QStringLiteral("holds %1 characters").arg(size);
}

inline QString notItsStart(const QLineEdit *field)
{
    if (!field)
        return QStringLiteral("no field");
    if (!field->isReadOnly())
        return QStringLiteral("editable");
    const qsizetype size = field->text().size();
    return size <= OutsideText::shownLimit + 1 ? QString() : QStringLiteral("holds %1 characters").arg(size);
}

} // namespace Pelorin::Test
