#pragma once
// The dashboard's cards below the tiles. Each card's content is a box the view fills afresh from the
// model whenever the state it shows changes; only the active jobs' elapsed times change on a timer.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class OverviewModel;

namespace OverviewCards {

// A borderless button in the link colour with the pointing hand, optionally led by a symbol.
QPushButton *linkButton(const QString &text, const QString &symbol = {});
// Deletes every item of the layout (widgets included).
void clear(QVBoxLayout *layout);

// An elapsed-time label of an active job and the start it counts from.
struct ElapsedLabel
{
    QPointer<QLabel> label;
    std::optional<QDateTime> startedAt;
};

// Active jobs; returns the elapsed labels the page timer redraws.
QList<ElapsedLabel> fillActiveJobs(QVBoxLayout *into, OverviewModel &model, const QDateTime &now);
void fillAnomalies(QVBoxLayout *into, OverviewModel &model);
void fillRecentRuns(QVBoxLayout *into, OverviewModel &model, const QDateTime &now);
void fillFailures(QVBoxLayout *into, OverviewModel &model, const QDateTime &now);
void fillQuickActions(QVBoxLayout *into, OverviewModel &model);
void fillLiveFeed(QVBoxLayout *into, OverviewModel &model);

} // namespace OverviewCards
} // namespace Pelorin
