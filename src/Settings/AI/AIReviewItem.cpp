/*
 * Reads one element of the runner's list into a value and derives from it the badge word and run
 * reference a row shows. Text the runner left out is stored as empty text, so readers test for
 * emptiness rather than for a missing member.
 */
#include "Settings/AI/AIReviewItem.h"

#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

AIReviewItem AIReviewItem::decode(JSONDecoder &decoder)
{
    AIReviewItem item;
    decoder.readMember("id", item.runnerId, Wire::Id {});
    item.id = item.runnerId.value_or(Outside(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    item.output = decoder.optional<Outside>("ai_output").value_or(Outside());
    item.prompt = decoder.optional<Outside>("prompt_snippet").value_or(Outside());
    item.status = decoder.required<Outside>("status");
    item.filter = decoder.optional<Outside>("filter_matched").value_or(Outside());
    item.runId = decoder.optional<Outside>("run_id").value_or(Outside());
    item.corrected = decoder.optional<Outside>("corrected_output").value_or(Outside());
    item.confidence = decoder.optional<double>("confidence");
    decoder.readMember("created_at", item.createdAt, Wire::RunnerDate {});
    item.stepIndex = decoder.optional<qint64>("step_index");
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
    // "corrected" lands here, and so does a status this code doesn't know, which therefore still
    // gets a badge.
    return u"completed"_s;
}

std::optional<ShownText> AIReviewItem::runReference() const
{
    if (runId.isEmpty())
        return std::nullopt;
    // Run id "abcdefghij" with step index 0 gives "Run abcdefgh · step 1".
    const QStringView id = QStringView(runId.wire()).left(8); // the runner's id, isolated
    // A step index near the 64-bit limit would overflow the shown step number.
    if (stepIndex && *stepIndex < std::numeric_limits<qint64>::max())
        return OutsideText::sentence(
            u"Run %1 \u00b7 step %2"_s, id, OutsideText::Ours { QString::number(*stepIndex + 1) });
    return OutsideText::sentence(u"Run %1"_s, id);
}

} // namespace Pelorin
