/*
 * Shows one project's route coverage in one of two panes: a status line while there is no
 * coverage, and a gauge, caption, filter and route rows once there is. setCoverage() picks the
 * pane and, only when the coverage differs from the one held, refreshes the gauge and calls
 * rebuildRows(). A filter change also ends in rebuildRows(), which throws the old row widgets away
 * and builds new ones from m_coverage. Which routes appear and how they are marked is decided in
 * AppTestCoverageRows; the code here turns that into widgets.
 */
#include "AppTesting/AppTestCoverageView.h"

#include "AppTesting/AppTestCoverageRows.h"
#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace Pelorin {

namespace {

// Scales the point size, so 10 pt becomes 8.5 pt. The base needs a size set in points, as
// pointSizeF() is -1 for a font sized in pixels.
QFont captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// Plain text, because a failed state's message is shown in such a label and markup in it has to
// appear as typed.
QLabel *secondaryLabel(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The indexes follow the order of the options set in the constructor; any other index, -1
// included, reads as All.
AppTestCoverageRows::Filter filterAt(int index)
{
    switch (index) {
    case 1:
        return AppTestCoverageRows::Filter::Covered;
    case 2:
        return AppTestCoverageRows::Filter::Untested;
    default:
        return AppTestCoverageRows::Filter::All;
    }
}

// One route: its mark, its path, and at the far end its first scenario or source file.
QWidget *routeRow(const AppTestCoverage::Route &route)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const AppTestCoverageRows::Mark mark = AppTestCoverageRows::mark(route);
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::get(mark.symbol, Theme::color(mark.tint)).pixmap(14, 14));
    symbol->setToolTip(mark.tooltip);
    // rowTexts() finds the three labels by their object names, so a rename has to be made in both
    // places.
    symbol->setObjectName(QStringLiteral("mark"));
    // Short of room a long path or scenario name ends in an ellipsis, from its start.
    auto *path = new ElidedLabel(route.path.shown());
    path->setObjectName(QStringLiteral("path"));
    path->setFont(Theme::callout(row->font(), true));
    path->setToolTip(route.path.toolTip());
    const Outside &shownDetail = AppTestCoverageRows::detail(route);
    auto *detail = new ElidedLabel(shownDetail.shown());
    detail->setForegroundRole(QPalette::PlaceholderText);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setFont(captionFont(row->font()));
    detail->setMinimumWidth(40);
    detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detail->setToolTip(shownDetail.toolTip());
    layout->addWidget(symbol);
    layout->addWidget(path);
    // Only the detail stretches: it takes the width the path leaves and keeps its text at the
    // right edge.
    layout->addWidget(detail, 1);
    return row;
}

} // namespace

// m_rowsLayout is built on m_rows, so m_rows has to stay declared before it in the class. The
// widgets start without a parent and get one when the layouts below take them in.
AppTestCoverageView::AppTestCoverageView(QWidget *parent)
    : QWidget(parent)
    , m_status(new QWidget)
    , m_spinner(new BusyIndicator(14))
    , m_statusLabel(secondaryLabel())
    , m_content(new QWidget)
    , m_gauge(new QProgressBar)
    , m_percent(new QLabel)
    , m_caption(new ElidedLabel)
    , m_filter(new SegmentedControl)
    , m_noRoutes(new EmptyLine(ShownText::ours(tr("No routes."))))
    , m_rows(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rows))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(m_spinner);
    statusRow->addWidget(m_statusLabel, 1);
    m_statusLabel->setWordWrap(true);
    column->addWidget(m_status);
    column->addWidget(m_content);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    auto *header = new QHBoxLayout;
    m_gauge->setRange(0, 1000);
    m_gauge->setTextVisible(false);
    m_gauge->setMaximumHeight(8);
    m_percent->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The framework is the repository's word: a long one ends in an ellipsis beside the gauge.
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_caption->setFont(captionFont(font()));
    header->addWidget(m_gauge, 1);
    header->addWidget(m_percent);
    header->addWidget(m_caption);
    content->addLayout(header);
    m_filter->setOptions({ tr("All"), tr("Covered"), tr("Untested") });
    m_filter->setCurrentIndex(0);
    m_filter->setMaximumWidth(300);
    m_filter->setAccessibleName(tr("Routes"));
    content->addWidget(m_filter);
    content->addWidget(m_noRoutes);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    content->addWidget(m_rows);
    connect(m_filter, &SegmentedControl::activated, this, [this](int index) {
        // Rows first, so a listener of filterChanged already finds rowTexts() filtered.
        rebuildRows();
        Q_EMIT filterChanged(index);
    });
    // m_coverage is still empty here, so this call only sets the first status text and which pane
    // is visible.
    setCoverage(std::nullopt, LoadState::idle());
}

void AppTestCoverageView::setCoverage(const std::optional<AppTestCoverage> &coverage, const LoadState &state)
{
    // Compared before m_coverage is overwritten; an equal coverage then keeps the row widgets as
    // they are.
    const bool changed = coverage != m_coverage;
    m_coverage = coverage;
    m_status->setVisible(!m_coverage);
    m_content->setVisible(bool(m_coverage));
    m_spinner->setVisible(!m_coverage && state.kind == LoadState::Kind::Loading);
    // Set even while a coverage hides the status pane, so the label already holds the right line
    // if the coverage is cleared.
    if (state.kind == LoadState::Kind::Loading)
        m_statusLabel->setText(tr("Reading the repository's routes\u2026"));
    else if (state.isFailed())
        m_statusLabel->setText(state.message);
    else
        m_statusLabel->setText(tr("Maps the app's routes to scenarios and to the repo's own tests."));
    // Clearing the coverage leaves the old rows in the hidden content pane; the next coverage
    // differs from none, so it replaces them.
    if (!m_coverage || !changed)
        return;
    const double percent = m_coverage->percent;
    // The share becomes thousandths for the gauge's 0 to 1000 range, cut to a whole number: 0.6666
    // gives 666, and 1.2 is clamped to 1000.
    m_gauge->setValue(int(std::clamp(percent, 0.0, 1.0) * 1000));
    QPalette palette = m_gauge->palette();
    palette.setColor(QPalette::Highlight, Theme::color(AppTestCoverageRows::gaugeTint(percent)));
    m_gauge->setPalette(palette);
    m_percent->setText(Fmt::percent(percent));
    m_caption->setText(AppTestCoverageRows::caption(*m_coverage));
    rebuildRows();
}

int AppTestCoverageView::filterIndex() const
{
    return m_filter->currentIndex();
}

void AppTestCoverageView::setFilterIndex(int index)
{
    m_filter->setCurrentIndex(index);
    // Called directly, so the rows follow the index whether or not the control reports a change
    // made from code.
    rebuildRows();
}

void AppTestCoverageView::rebuildRows()
{
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        // Deleting at once works because no signal of a row is connected to this view, so no row
        // can be in the middle of a handler here.
        delete item->widget();
        delete item;
    }
    const QList<AppTestCoverage::Route> routes = m_coverage
        ? AppTestCoverageRows::rows(*m_coverage, filterAt(m_filter->currentIndex()))
        : QList<AppTestCoverage::Route>();
    for (const AppTestCoverage::Route &route : routes)
        m_rowsLayout->addWidget(routeRow(route));
    // Without a coverage the list is empty too, but this line then stays unseen inside the hidden
    // content pane.
    m_noRoutes->setVisible(routes.isEmpty());
    m_rows->setVisible(!routes.isEmpty());
}

QStringList AppTestCoverageView::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget *row = m_rowsLayout->itemAt(i)->widget();
        // findChild() returns null for a name it can't find, so each widget in m_rowsLayout must
        // hold all three labels.
        texts.append(row->findChild<QLabel *>(QStringLiteral("path"))->text() + u" | "
            + row->findChild<QLabel *>(QStringLiteral("detail"))->text() + u" | "
            + row->findChild<QLabel *>(QStringLiteral("mark"))->toolTip());
    }
    return texts;
}

QString AppTestCoverageView::statusText() const
{
    // Reads from whichever pane setCoverage() made visible.
    return m_coverage ? m_caption->text() : m_statusLabel->text();
}

} // namespace Pelorin
