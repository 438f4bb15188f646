/*
 * Draws the health model as rows of labels inside a pane gated by the runner's state. Refresh goes
 * to the model, and its changed signal leads back to rebuild, which replaces all rows. The rows
 * hold no controls, so nothing in them can start a change.
 */
#include "Settings/AI/AIHealthTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "PelorinKit/Fmt.h"
#include "Settings/AI/AIHealthModel.h"
#include "Widgets/Badges.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIHealthTab::AIHealthTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new AIHealthModel(app, this))
    , m_refresh(new QPushButton(tr("Refresh")))
    , m_rows(new QVBoxLayout)
{
    // The load callback captures this pointer, so it does not need the tab.
    AIHealthModel *model = m_model;
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    auto *title = PaneStyle::plainLabel(ShownText::ours(tr("Last 24 hours")));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Row { title, Stretch(), m_refresh }, m_rows,
            PaneStyle::captionLabel(ShownText::ours(
                tr("Based on calls the runner logged. \u201cUnknown\u201d means no calls in the "
                   "last day; use Benchmark to probe a provider."))) });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(m_refresh, &QPushButton::clicked, model, &AIHealthModel::refresh);
    connect(model, &AIHealthModel::changed, this, &AIHealthTab::rebuild);
    // Draws the model's state at construction; from then on each redraw comes from the signal.
    rebuild();
}

void AIHealthTab::rebuild()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Rows can be deleted on the spot: they hold only a dot and labels, and the Refresh button
        // lies outside this layout, so no sender of a running signal is destroyed. The widget goes
        // first because the item is what leads to it.
        delete item->widget();
        delete item;
    }
    // One reading of the clock serves all rows, so their relative times agree with one another.
    // The texts are fixed once drawn and age until the next rebuild.
    const QDateTime now = m_app.clock().now();
    for (const AIProviderHealth &health : m_model->providers()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("provider"));
        const NamedColor tint = health.statusColor();
        // The dot gets a function and not a finished colour, so the theme is asked when the
        // function runs. The tint is captured by value because the health entry belongs to the
        // model's list, which a later load replaces.
        auto *dot = new StatusDot([tint] { return Theme::color(tint); }, 8);
        // A long provider or status of the runner's own ends in an ellipsis instead of widening the tab.
        auto *status = new ElidedLabel(health.statusWord());
        status->setForegroundRole(QPalette::PlaceholderText);
        QFont caption = status->font();
        // Scales from the label's own font, so the caption follows the user's font size: 10 points
        // become 8.5.
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        status->setFont(caption);
        auto *calls = PaneStyle::plainLabel(ShownText::ours(health.callsLine()));
        // Digits of equal width keep the right-aligned counts in line from row to row.
        PaneStyle::useTabularDigits(calls);
        calls->setAlignment(Qt::AlignRight);
        // A missing date is taken to mean that no call was made, and it gets words of its own
        // instead of a relative time.
        auto *last = PaneStyle::captionLabel(ShownText::ours(health.lastCallAt
                ? tr("Last call %1")
                      .arg(Fmt::relative(health.lastCallAt, now, PLFormat::RelativeWords::Counted))
                : tr("No calls yet")));
        last->setAlignment(Qt::AlignRight);
        Row { spacing(8), dot, new ElidedLabel(health.name()), status, Stretch(),
            Column { spacing(2), calls, last }, margins(0) }
            .attachTo(row);
        m_rows->addWidget(row);
    }
}

} // namespace Pelorin

#include "moc_AIHealthTab.cpp"
