/*
 * Works out the words and step numbers the header shows from a run record, keeping nothing between
 * calls. The current time is passed in, so the same input gives the same duration.
 */
#include "RunDetail/RunDetailHeaderText.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include "PelorinKit/Fmt.h"
#include "Shared/RunStatus.h"

#include <QLocale>

namespace Pelorin::RunDetailHeaderText {

std::optional<ShownText> statusDetail(const WorkflowRun &run)
{
    // Tested first, so a dry run that also has a priority shows only "Dry run".
    if (run.dryRun)
        return ShownText::ours(QStringLiteral("Dry run"));
    if (run.priority) {
        // A priority of the runner's own goes into our words as its isolated start.
        QString word = run.priority->row();
        // Capitalises the first letter and lowers the rest: "hIGH" becomes "High".
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
        return OutsideText::sentence(QStringLiteral("%1 priority"), Outside(word));
    }
    return std::nullopt;
}

QString duration(const WorkflowRun &run, const QDateTime &now)
{
    // With both times missing, start and end are the same now and the span is 0 ms.
    const QDateTime start = run.startedAt.value_or(now);
    const QDateTime end = run.completedAt.value_or(now);
    return Fmt::duration(double(start.msecsTo(end)));
}

QString durationDetail(const WorkflowRun &run)
{
    if (RunStatus::isActive(run.status.wire()))
        return QStringLiteral("Running");
    return dateTime(run.completedAt);
}

QString dateTime(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("—");
    const QLocale locale;
    // Converted before date and time are split: 23:30 UTC at two hours ahead belongs to the next
    // day.
    const QDateTime local = date->toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + u", "
        + locale.toString(local.time(), QLocale::ShortFormat);
}

std::optional<std::pair<qint64, qint64>> progress(const WorkflowRun &run)
{
    // Refusing a total of 0 also keeps the bar from a 0 to 0 range, which QProgressBar draws as a
    // busy indicator.
    if (!RunStatus::isActive(run.status.wire()) || run.totalSteps <= 0)
        return std::nullopt;
    // The index is capped at the total: index 7 of 5 steps gives 5, a full bar.
    return std::pair { run.totalSteps, std::min(run.currentStepIndex.value_or(0), run.totalSteps) };
}

std::optional<QString> resumeButton(const WorkflowRun &run)
{
    if (run.status != u"failed" && run.status != u"stopped")
        return std::nullopt;
    // The index counts from 0, the label from 1: index 2 reads "Step 3", and no index reads "Step
    // 1".
    return u"Resume from Step " + QString::number(run.currentStepIndex.value_or(0) + 1);
}

} // namespace Pelorin::RunDetailHeaderText
