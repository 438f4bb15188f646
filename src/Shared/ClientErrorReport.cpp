/*
 * Each text given to the constructor is redacted and then clipped to its field's limit before it
 * is stored, so toJSON() only has to write out the stored fields, in a fixed order.
 */
#include "Shared/ClientErrorReport.h"

#include "Shared/Redaction.h"

#include <QTextBoundaryFinder>

namespace Pelorin {

namespace Internal {

QString clipToLimit(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // With limit 4, "abc" plus a two-unit emoji has boundaries 1, 2, 3 and 5, so the result is
    // "abc". A first cluster longer than the limit gives an empty string.
    for (qsizetype next = graphemes.toNextBoundary(); next != -1 && next <= limit;
         next = graphemes.toNextBoundary())
        end = next;
    return text.left(end);
}

} // namespace Internal

namespace {
std::optional<QString> clean(const std::optional<QString> &text, qsizetype limit)
{
    if (!text)
        return std::nullopt;
    // Redaction comes first because it can change the length; clipping last keeps the limit.
    return Internal::clipToLimit(Diagnostics::redact(*text), limit);
}
} // namespace

ClientErrorReport::ClientErrorReport(std::optional<QString> name, const QString &message,
    std::optional<QString> stack, std::optional<QString> path, std::optional<QString> source)
    : kind(QStringLiteral("error"))
    , name(clean(name, nameLimit))
    , message(*clean(message, messageLimit))
    , stack(clean(stack, stackLimit))
    , path(clean(path, pathLimit))
    , source(clean(source, sourceLimit))
{
    // The bare name would be the constructor's parameter, which still holds the raw text.
    if (this->message.isEmpty())
        this->message = QStringLiteral("(no message)");
}

JSONValue ClientErrorReport::toJSON() const
{
    QList<JSONValue::Member> members;
    members.append({ QStringLiteral("kind"), kind });
    if (name)
        members.append({ QStringLiteral("name"), *name });
    members.append({ QStringLiteral("message"), message });
    if (stack)
        members.append({ QStringLiteral("stack"), *stack });
    if (path)
        members.append({ QStringLiteral("path"), *path });
    if (source)
        members.append({ QStringLiteral("source"), *source });
    return JSONValue::object(std::move(members));
}

} // namespace Pelorin
