/*
 * Turns a runs-list query into request parameters, decodes the step, comment and tag records of
 * replies, and converts tag colours between text and QColor. params() adds paging and sorting to
 * what filterParams() gives, so both kinds of request filter alike. One trimming rule serves the
 * search text, the colour text and the tag sheet's new name. A tag keeps its colour as the text
 * received, and fromHex() interprets it later, when a chip is drawn.
 */
#include "Workflows/RunsModels.h"

#include "Shared/Graphemes.h"
#include "Shared/ISODate.h"
#include "Shared/JSONRecord.h"

namespace Pelorin {

namespace {

bool modelsIsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// QChar::isSpace() accepts line breaks too, so they are taken out here: a tab or a no-break space
// is blank, a newline is not.
bool modelsIsBlank(QChar c)
{
    return c.isSpace() && !modelsIsLineBreak(c);
}

// Reads one optional sign, then hexadecimal digits up to the end. An empty text, a lone sign, a
// "0x" prefix or a space inside gives nullopt; "-0" reads as 0.
std::optional<quint64> modelsHexValue(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    } else if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        // Tested before the shift, which would otherwise push the top four bits out. After leading
        // zeros at most 16 digits fit: FFFFFFFFFFFFFFFF reads, and a 17th digit fails.
        if (digit < 0 || value > (~quint64(0) >> 4))
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    // An unsigned reading takes a minus sign only before zero.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

QString trimmedSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && modelsIsBlank(text.at(begin)))
        ++begin;
    // Stops at begin, so a text of blanks alone gives an empty string. A line break ends either
    // loop: " a\n " becomes "a\n".
    while (end > begin && modelsIsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QMap<QString, QString> RunsQuery::params() const
{
    QMap<QString, QString> out = filterParams();
    out.insert(QStringLiteral("page"), QString::number(page));
    out.insert(QStringLiteral("limit"), QString::number(limit));
    out.insert(QStringLiteral("sortBy"), sortBy);
    out.insert(QStringLiteral("order"), ascending ? QStringLiteral("asc") : QStringLiteral("desc"));
    return out;
}

QMap<QString, QString> RunsQuery::filterParams() const
{
    QMap<QString, QString> out;
    if (status != WFRunStatusFilter::All)
        out.insert(QStringLiteral("status"), WFRunStatusFilters::rawValue(status));
    if (workflowId && !workflowId->isEmpty())
        out.insert(QStringLiteral("workflowId"), *workflowId);
    // Trimmed before the cut, so that leading blanks don't use up the 200 characters.
    if (const QString trimmed = trimmedSpaces(search); !trimmed.isEmpty())
        out.insert(QStringLiteral("search"), firstGraphemes(trimmed, searchLimit));
    if (from)
        out.insert(QStringLiteral("dateFrom"), ISODate::format(*from));
    if (to)
        out.insert(QStringLiteral("dateTo"), ISODate::format(*to));
    return out;
}

// Can be true while filterParams() is empty, as with a search of two spaces, because nothing is
// trimmed here.
bool RunsQuery::isFiltered() const
{
    return status != WFRunStatusFilter::All || workflowId || !search.isEmpty() || from || to;
}

RunStepItem RunStepItem::decode(JSONDecoder &decoder)
{
    RunStepItem step;
    decoder.readMember("stepIndex", step.stepIndex);
    decoder.readMember("status", step.status);
    // Read ahead of the type, which may have to fall back on a member of it.
    const std::optional<JSONValue> config = decoder.optional<JSONValue>("stepConfig");
    if (std::optional<Outside> type = decoder.optional<Outside>("stepType"))
        step.stepType = std::move(*type);
    else if (config && config->isObject())
        if (std::optional<QString> type = (*config)["type"].string())
            step.stepType = Outside(std::move(*type));
    step.startedAt = decoder.optional<QDateTime>("startedAt");
    step.completedAt = decoder.optional<QDateTime>("completedAt");
    step.durationMs = decoder.optional<double>("durationMs");
    step.error = decoder.optional<Outside>("error");
    step.config = config.value_or(JSONValue());
    step.result = decoder.optional<JSONValue>("result").value_or(JSONValue());
    // A local record that lets the decoder read the list in one go; both names stay optional so
    // the loop below can choose between them.
    struct Screenshot
    {
        std::optional<QString> filePath;
        std::optional<QString> fileName;
        static Screenshot decode(JSONDecoder &decoder)
        {
            return { decoder.optional<QString>("filePath"), decoder.optional<QString>("fileName") };
        }
    };
    for (const Screenshot &shot :
        decoder.optional<QList<Screenshot>>("screenshots").value_or(QList<Screenshot>())) {
        // An entry with neither name is dropped, so the list can be shorter than the reply's: a
        // path, a bare name and an empty object give two strings.
        if (shot.filePath)
            step.screenshots.append(*shot.filePath);
        else if (shot.fileName)
            step.screenshots.append(*shot.fileName);
    }
    // Just the number of events is kept, not their contents; a missing list counts 0.
    step.eventCount = decoder.optional<QList<JSONValue>>("events").value_or(QList<JSONValue>()).size();
    return step;
}

RunCommentItem RunCommentItem::decode(JSONDecoder &decoder)
{
    RunCommentItem comment;
    decoder.readMember("id", comment.id, Wire::RowIdForm {});
    comment.userId = decoder.optional<Outside>("userId").value_or(Outside());
    decoder.readMember("content", comment.content);
    comment.createdAt = decoder.optional<QDateTime>("createdAt");
    comment.updatedAt = decoder.optional<QDateTime>("updatedAt");
    return comment;
}

RunTagItem RunTagItem::decode(JSONDecoder &decoder)
{
    RunTagItem tag;
    decoder.readMember("id", tag.id, Wire::RowIdForm {});
    decoder.readMember("name", tag.name);
    // The fallback is the member's own initial value, defaultColor. The text isn't checked here,
    // as fromHex() has a colour for one that doesn't read.
    tag.colorHex = decoder.optional<QString>("color").value_or(tag.colorHex);
    return tag;
}

namespace TagColor {

QColor fromHex(QStringView text)
{
    const QString trimmed = trimmedSpaces(text.toString());
    QStringView digits(trimmed);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    // Short forms aren't widened: "#fff" is 0x000FFF, thus red 0, green 15, blue 255. Of eight
    // digits the top two are ignored, so "80FF0000" is plain red. A second "#" doesn't read and
    // gives the fallback.
    const quint64 value = modelsHexValue(digits).value_or(0x6366F1);
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString hexString(const QColor &color)
{
    // Brings colours held in another model, such as HSV, to RGB before the components are read; an
    // invalid colour becomes the same indigo that fromHex() falls back on.
    QColor rgb = color.toRgb();
    if (!rgb.isValid())
        rgb = QColor(0x63, 0x66, 0xF1);
    // Truncates rather than rounds: 0.5 gives 127.5, thus 127, written "7F". The clamp holds each
    // component to two digits.
    const auto component = [](float value) { return std::clamp(int(value * 255.0f), 0, 255); };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QChar(u'0'))
        .arg(component(rgb.greenF()), 2, 16, QChar(u'0'))
        .arg(component(rgb.blueF()), 2, 16, QChar(u'0'))
        .toUpper();
}

} // namespace TagColor

} // namespace Pelorin
