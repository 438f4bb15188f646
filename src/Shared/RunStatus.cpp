#include "Shared/RunStatus.h"

namespace Pelorin::RunStatus {

namespace {

struct StatusRow
{
    const char16_t *word;
    const char16_t *symbol;
    NamedColor color;
};

constexpr StatusRow statuses[] = {
    { u"completed", u"checkmark.circle.fill", NamedColor::Green },
    { u"passed", u"checkmark.circle.fill", NamedColor::Green },
    { u"ok", u"checkmark.circle.fill", NamedColor::Green },
    { u"success", u"checkmark.circle.fill", NamedColor::Green },
    { u"failed", u"xmark.octagon.fill", NamedColor::Red },
    { u"error", u"xmark.octagon.fill", NamedColor::Red },
    { u"timed_out", u"xmark.octagon.fill", NamedColor::Red },
    { u"stopped", u"stop.circle.fill", NamedColor::Secondary },
    { u"cancelled", u"stop.circle.fill", NamedColor::Secondary },
    { u"skipped", u"arrow.uturn.forward.circle", NamedColor::Secondary },
    { u"pending", u"clock", NamedColor::Accent },
    { u"twofa_pending", u"key.fill", NamedColor::Yellow },
};

struct SeverityRow
{
    const char16_t *word;
    NamedColor color;
    int rank;
};

constexpr SeverityRow severities[] = {
    { u"critical", NamedColor::Red, 0 },
    { u"high", NamedColor::Orange, 1 },
    { u"medium", NamedColor::Yellow, 2 },
    { u"low", NamedColor::Blue, 3 },
    { u"info", NamedColor::Blue, 4 },
};

constexpr const char16_t *finished[]
    = { u"completed", u"failed", u"stopped", u"passed", u"error", u"skipped", u"cancelled", u"timed_out" };

const StatusRow *statusRow(QStringView word)
{
    for (const StatusRow &row : statuses) {
        if (word == QStringView(row.word))
            return &row;
    }
    return nullptr;
}

const SeverityRow *severityRow(QStringView word)
{
    for (const SeverityRow &row : severities) {
        if (word == QStringView(row.word))
            return &row;
    }
    return nullptr;
}

} // namespace

QString symbol(QStringView status)
{
    const StatusRow *row = statusRow(status);
    return QString::fromUtf16(row ? row->symbol : u"circle.dotted.circle");
}

NamedColor color(QStringView word)
{
    if (const SeverityRow *row = severityRow(word))
        return row->color;
    const StatusRow *row = statusRow(word);
    return row ? row->color : NamedColor::Accent;
}

int severityRank(QStringView severity)
{
    const SeverityRow *row = severityRow(severity);
    return row ? row->rank : 5;
}

bool isActive(QStringView status)
{
    for (const char16_t *word : finished) {
        if (status == QStringView(word))
            return false;
    }
    return true;
}

} // namespace Pelorin::RunStatus
