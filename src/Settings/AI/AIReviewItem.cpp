#include "Settings/AI/AIReviewItem.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

AIReviewItem AIReviewItem::fromJSON(const JSONValue &value)
{
    const JSONValue object = value.isObject() ? value : JSONValue();
    AIReviewItem item;
    item.id = object["id"].string().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    item.output = object["ai_output"].string().value_or(QString());
    item.prompt = object["prompt_snippet"].string().value_or(QString());
    item.status = object["status"].string().value_or(u"pending"_s);
    item.filter = object["filter_matched"].string().value_or(QString());
    item.runId = object["run_id"].string().value_or(QString());
    item.corrected = object["corrected_output"].string().value_or(QString());
    item.confidence = object["confidence"].doubleValue();
    item.createdAt = object["created_at"].date();
    item.stepIndex = object["step_index"].intValue();
    return item;
}

QString AIReviewItem::badgeStatus() const
{
    if (status == u"pending")
        return u"pending"_s;
    if (status == u"approved")
        return u"passed"_s;
    if (status == u"rejected")
        return u"failed"_s;
    return u"completed"_s;
}

std::optional<QString> AIReviewItem::runReference() const
{
    if (runId.isEmpty())
        return std::nullopt;
    QString text = u"Run "_s + runId.left(8);
    // A step index near the 64-bit limit would overflow the shown step number.
    if (stepIndex && *stepIndex < std::numeric_limits<qint64>::max())
        text += u" \u00b7 step "_s + QString::number(*stepIndex + 1);
    return text;
}

} // namespace Pelorin
