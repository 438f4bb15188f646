/*
 * Builds a scrolling pane of a refresh button, an error banner, five tiles and a grid of webapps,
 * and repaints it from its model. The constructor makes the fixed widgets once, connects changed()
 * to sync() and then starts the model. From there sync() is the one route from model to screen: it
 * updates the button, banner and tiles in place and has rebuildGrid() replace the whole grid. User
 * actions go the other way, with refresh and retry calling the model and a webapp's name pushing a
 * route on the page's path.
 */
#include "BetaTesting/BetaAggregateView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaAggregateModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/Clock.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRules.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Writes the number with the locale's digit grouping, so 12345 reads 12,345 in US English. The
// fixed-width font is set after textLabel() and replaces the font made there; the colour stays.
QLabel *numberLabel(qint64 value, const QColor &color)
{
    QLabel *label = textLabel(ShownText::ours(QLocale().toString(value)), 1.0, QFont::Normal, color);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return label;
}

// A webapp's grade in its colour, "—" without one. A long one ends in "…" rather than widening the
// grid; the tooltip has its details, or the whole grade when cut and without details.
QLabel *gradeLabel(const std::optional<Outside> &grade, const Outside &details)
{
    // The grade's wire text is the key for its colour, and "—" stands in as the key when there is
    // no grade. What is displayed comes from shown() instead, held to one line.
    const QString key = grade ? grade->wire() : QStringLiteral("—");
    const QColor color = Theme::color(TestingGrade::color(key));
    if (!grade)
        return textLabel(ShownText::ours(key), 1.0, QFont::Bold, color);
    auto *label = new ElidedLabel(grade->shown(OutsideText::shownLimit, 1));
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    if (!details.isEmpty())
        label->setToolTip(details.toolTip());
    return label;
}

} // namespace

// The model is a child of this view and dies with it, so a pane made anew starts without figures.
// A load still under way then finds its model gone and stops.
BetaAggregateView::BetaAggregateView(BetaTestingModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_model(new BetaAggregateModel(page, this))
{
    auto *content = new QWidget;
    content->setMaximumWidth(1100);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaAggregateModel::refresh);
    top->addWidget(m_refresh);
    column->addLayout(top);

    m_banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaInsightsViews.cpp"));
    m_banner->setRetry([model = m_model] { model->refresh(); });
    column->addWidget(m_banner);

    auto *tileBox = new QWidget;
    auto *tiles = new TileGridLayout(160, 12, tileBox);
    for (int n = 0; n < 5; ++n) {
        // The tiles start empty and get their content in sync(). Their number has to match what
        // BetaAggregateModel::tiles() returns, since the two are paired by index.
        auto *tile = new StatTile({});
        m_tiles.append(tile);
        tiles->addWidget(tile);
    }
    column->addWidget(tileBox);

    auto *cardContent = new QWidget;
    auto *cardLayout = new QVBoxLayout(cardContent);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_noWebapps = new EmptyLine(ShownText::ours(tr("No webapps yet.")));
    cardLayout->addWidget(m_noWebapps);
    // The holder stays for the life of the view and keeps the grid's place in the card, while the
    // grid inside it is replaced on each sync().
    m_gridHolder = new QWidget;
    auto *holder = new QVBoxLayout(m_gridHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_gridHolder);
    column->addWidget(new SectionCard(ShownText::ours(tr("Webapps")), cardContent));
    column->addStretch(1);

    auto *centre = new QWidget;
    auto *centred = new QHBoxLayout(centre);
    centred->setContentsMargins(0, 0, 0, 0);
    // The content takes the width first, up to its maximum of 1100; beyond that the spare width
    // goes to the stretches on both sides, which centres it.
    centred->addStretch(0);
    centred->addWidget(content, 1);
    centred->addStretch(0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centre);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Connected before start(), with the widgets already built, so a changed() emitted while
    // starting finds everything sync() touches. The direct sync() afterwards fills the pane
    // whether or not one was emitted.
    connect(m_model, &BetaAggregateModel::changed, this, &BetaAggregateView::sync);
    m_model->start();
    sync();
}

// Loads again each time the pane comes back on screen.
void BetaAggregateView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and don't reload. The isLoading() test keeps the first show from starting a second load over
    // the one the constructor began.
    if (!event->spontaneous() && !m_model->isLoading())
        m_model->refresh();
}

void BetaAggregateView::sync()
{
    // The button follows the load state, which leaves Loading once the totals are in. The grades
    // and runs may still be on their way then, and arrive with a later changed().
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    const ShownText failure = m_model->failureText();
    m_banner->setMessage(failure);
    m_banner->setVisible(!failure.isEmpty());
    // One tint for each tile, in the order of tiles(): Findings is orange and Critical red.
    static const QList<NamedColor> tints { NamedColor::Accent, NamedColor::Accent, NamedColor::Orange,
        NamedColor::Red, NamedColor::Accent };
    const QList<BetaAggregateModel::Tile> tiles = m_model->tiles();
    for (int n = 0; n < m_tiles.size() && n < tiles.size(); ++n) {
        const NamedColor tint = tints[n];
        // The tint is captured by value because the colour function can outlive this pass of the
        // loop.
        m_tiles[n]->setContent({ tiles[n].title, tiles[n].value, std::nullopt, {}, tiles[n].symbol,
            [tint] { return Theme::color(tint); } });
    }
    m_noWebapps->setVisible(m_model->projects().isEmpty());
    rebuildGrid();
}

void BetaAggregateView::rebuildGrid()
{
    // Deletes the old labels, buttons and their connections together with the grid; on the first
    // call m_grid is null and nothing happens. Deleting a widget also takes it out of its layout.
    delete m_grid;
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("webapps"));
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    const QStringList headers { tr("Webapp"), tr("Grade"), tr("Latest run"), tr("Critical"), tr("Findings"),
        tr("Last tested") };
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(
            textLabel(ShownText::ours(headers[c]), 0.85, QFont::DemiBold, Theme::secondaryLabel()), 0, c);
    // Read once, so that every row's age is measured from the same moment.
    const QDateTime now = m_page.app().clock().now();
    int row = 1;
    for (const BetaProject &project : m_model->rows()) {
        auto *name = new NameButton(project.name.shown(OutsideText::shownLimit, 1));
        name->setFlat(true);
        name->setCursor(Qt::PointingHandCursor);
        name->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; border: none; padding: 0; color: palette(link); }"));
        // The project is captured by copy, since rows() returns a temporary list that is gone by
        // the time of a click.
        connect(name, &QPushButton::clicked, this,
            [this, project] { m_page.path().push(BetaRoute::forProject(project).toVariant()); });
        grid->addWidget(name, row, 0);
        grid->addWidget(
            gradeLabel(m_model->grade(project.id.wire()), m_model->gradeDetails(project.id.wire())), row, 1);
        const std::optional<BetaRun> latest = m_model->latest(project.id.wire());
        if (latest)
            grid->addWidget(makeStatusBadge(latest->status), row, 2, Qt::AlignLeft);
        else
            grid->addWidget(
                textLabel(ShownText::ours(QStringLiteral("—")), 1.0, QFont::Normal, Theme::tertiaryLabel()),
                row, 2);
        // Tells "no runs" from "runs not read". A webapp read as having no runs shows 0 in both
        // count columns, while a failed read shows "—" in both.
        if (m_model->runsRead(project.id.wire())) {
            // A count the runner left out is unknown: "—", not 0.
            if (latest && !latest->criticalCount) {
                grid->addWidget(textLabel(ShownText::ours(QStringLiteral("—")), 1.0, QFont::Normal,
                                    Theme::tertiaryLabel()),
                    row, 3);
            } else {
                // The branch above has dealt with a run whose count is missing, so a run that gets
                // here has one. Only a count above 0 is red: 2 is red, 0 is grey.
                const qint64 critical = latest ? *latest->criticalCount : 0;
                grid->addWidget(numberLabel(critical,
                                    critical > 0 ? Theme::color(NamedColor::Red) : Theme::secondaryLabel()),
                    row, 3);
            }
            // A count the runner left out is unknown: "—", not 0.
            if (latest && !latest->findingsCount)
                grid->addWidget(textLabel(ShownText::ours(QStringLiteral("—")), 1.0, QFont::Normal,
                                    Theme::tertiaryLabel()),
                    row, 4);
            else
                grid->addWidget(
                    numberLabel(latest ? latest->findingsCount.value_or(0) : 0, QColor()), row, 4);
        } else {
            // Runs that couldn't be read count nothing.
            for (int c : { 3, 4 })
                grid->addWidget(textLabel(ShownText::ours(QStringLiteral("—")), 1.0, QFont::Normal,
                                    Theme::tertiaryLabel()),
                    row, c);
        }
        grid->addWidget(textLabel(ShownText::ours(Fmt::relative(project.lastTestedAt, now)), 1.0,
                            QFont::Normal, Theme::secondaryLabel()),
            row, 5);
        ++row;
    }
    // The headers fill columns 0 to 5, so this stretches an empty column 6. It takes the spare
    // width and keeps the others together on the left.
    grid->setColumnStretch(headers.size(), 1);
    // Adding the grid to the layout makes the holder its parent, so the last grid is destroyed
    // with the view.
    m_gridHolder->layout()->addWidget(m_grid);
}

} // namespace Pelorin

#include "moc_BetaAggregateView.cpp"
