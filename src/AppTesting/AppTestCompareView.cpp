/*
 * Draws the comparison page as a stack of spinner, failure view and result, with sync() choosing
 * the page from the model's load state. Coming on screen starts a load; the model answers with
 * changed(), which runs sync() again, and a successful load rebuilds the cards and lists from
 * scratch. Opening a run and going back both act on the shared navigation path, which must outlive
 * the view.
 */
#include "AppTesting/AppTestCompareView.h"
#include "Widgets/ErrorBanner.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestCompareModel.h"
#include "AppTesting/AppTestRoute.h"
#include "AppTesting/ScenarioEditor.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NavPath.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A card that acts as a button: the pointing hand, a click anywhere on it.
class RunCardButton : public CardFrame
{
public:
    // The action comes as a callback because the class has no Q_OBJECT and so can't declare a
    // signal. It is called unchecked, so it must not be empty.
    RunCardButton(std::function<void()> open)
        : CardFrame(14)
        , m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("Open this run"));
        // Key presses reach the card only while it has focus; this lets both Tab and a click give
        // it.
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the card and released outside it doesn't open the run.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and the keypad's Enter are separate keys in Qt. Other keys go to the base class,
        // so they aren't swallowed here.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            m_open();
        else
            CardFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

// A list of a side-by-side pair: it asks for more than half the row, so the two share it equally.
class ListCard : public SectionCard
{
public:
    using SectionCard::SectionCard;
    QSize sizeHint() const override { return { 2000, SectionCard::sizeHint().height() }; }
};

// The size is relative to the label's own font, so 10 points become 8.5. The colour is set as a
// palette role, so it follows a change of palette.
QLabel *captionLabel(const ShownText &text)
{
    QLabel *label = plainLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The view's constructor needs the model, so the model is made first without a parent and handed
// to the view afterwards. A caller that uses the constructor directly keeps the ownership of its
// model.
AppTestCompareView *AppTestCompareView::make(
    AppModel &app, const QString &projectId, const QString &runA, const QString &runB, NavPath &path)
{
    auto *model = new AppTestCompareModel({ app.supervisor(), app.auth() }, projectId, runA, runB);
    auto *view = new AppTestCompareView(model, path);
    model->setParent(view);
    return view;
}

AppTestCompareView::AppTestCompareView(AppTestCompareModel *model, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_path(path)
    , m_stack(new QStackedWidget)
    , m_refresh(new RefreshButton)
{
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, this, [this] { m_model->refresh(); });
    auto *frame = new PageFrame(ShownText::ours(tr("Compare Runs")), { m_refresh });
    frame->setBackVisible(true);
    connect(frame, &PageFrame::backRequested, this, [&path] { path.pop(); });

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_failure = unavailableView(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't compare runs")));
    m_failure->setAction(ShownText::ours(tr("Try Again")), [this] { m_model->refresh(); });
    QWidget *failurePage = m_failure;
    // This call sets m_column, so it has to come before the banner is inserted below.
    QScrollArea *scroll = scrollingColumn(m_column, 16);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("AppTesting/AppTestCompareView.cpp"), [this] { m_model->refresh(); });
    // The banner holds position 0 of the column; sync() relies on that when it inserts the
    // comparison at position 1.
    m_column->insertWidget(0, m_loadError);
    // The order of these three calls fixes the indexes 0, 1 and 2 that sync() selects and
    // showing() returns.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(failurePage);
    m_stack->addWidget(scroll);
    frame->setBody(m_stack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    connect(m_model, &AppTestCompareModel::changed, this, &AppTestCompareView::sync);
    // Brings the page in line with the model's present state, as no changed() may have come yet.
    sync();
}

void AppTestCompareView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the page comes on screen, as when going back to it from a run; not when its
    // window is restored.
    if (!event->spontaneous())
        m_model->refresh();
}

int AppTestCompareView::showing() const
{
    return m_stack->currentIndex();
}

// `run` supplies the figures and `id` the run to open. The callback keeps its own copy of `id`,
// since it runs long after this call has returned.
QWidget *AppTestCompareView::runCard(const ShownText &label, const AppTestRun &run, const QString &id)
{
    auto *card = new RunCardButton([this, id] { m_path.push(AppTestRoute::run(id).toVariant()); });
    // The cast is unchecked: it holds only while CardFrame's layout is a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(4);
    column->addWidget(captionLabel(label));
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(makeStatusBadge(run.status));
    QLabel *rate = plainLabel(ShownText::ours(Fmt::percent(AppTestCompareModel::passRate(run))));
    QFont rateFont = rate->font();
    rateFont.setWeight(QFont::DemiBold);
    rate->setFont(rateFont);
    line->addWidget(rate);
    line->addStretch(1);
    column->addLayout(line);
    // The dash stays for a run without a start time.
    QString started = QStringLiteral("\u2014");
    if (run.startedAt) {
        // Converted before it is split, so date and time agree: 23:30 UTC on Jan 5 shows as Jan 6,
        // 1:30 at UTC+2. The date's pattern is fixed, while the time follows the locale's short
        // format.
        const QDateTime local = run.startedAt->toLocalTime();
        started = QLocale().toString(local.date(), QStringLiteral("MMM d, yyyy")) + u", "
            + QLocale().toString(local.time(), QLocale::ShortFormat);
    }
    column->addWidget(captionLabel(ShownText::ours(started)));
    return card;
}

QWidget *AppTestCompareView::list(
    const QString &title, const QList<Outside> &entries, const QColor &color, const QString &symbol)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    if (entries.isEmpty())
        rows->addWidget(captionLabel(ShownText::ours(tr("None"))));
    // The unchanged rows come in the secondary colour's symbol but primary text, so they do not dim.
    const bool secondary = color == Theme::secondaryLabel();
    for (const Outside &entry : entries) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *mark = new QLabel;
        mark->setPixmap(Icons::get(symbol, secondary ? Theme::primaryLabel() : color).pixmap(14, 14));
        // Aligned to the top so that the mark stays beside the first line when a long name wraps.
        row->addWidget(mark, 0, Qt::AlignTop);
        QLabel *text = plainLabel(entry.wrapped());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (!secondary) {
            // Changes a copy of the label's palette, so the colour applies to this entry's text
            // alone.
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, color);
            text->setPalette(palette);
        }
        row->addWidget(text, 1);
        rows->addLayout(row);
    }
    // The count fills the marker left after the title is put in, so a title must not hold a marker
    // such as "%1" itself.
    return new ListCard(ShownText::ours(QStringLiteral("%1 (%2)").arg(title).arg(entries.size())), content);
}

void AppTestCompareView::sync()
{
    const LoadState &state = m_model->loadState();
    m_refresh->setLoading(state.kind == LoadState::Kind::Loading);
    // A reload shows the spinner, as the page's first load does; one that fails puts back the
    // comparison it read and says why over it.
    m_loadError->showReload(state, m_model->hasComparison());
    // Tested before the plain failure below, which would otherwise hide the comparison. Nothing is
    // rebuilt, as m_content still holds the widgets of the last good load.
    if (m_model->hasComparison() && state.isFailed()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    if (state.isFailed()) {
        m_failure->setMessage(state.message);
        m_stack->setCurrentIndex(1);
        return;
    }
    // Covers loading as well as a model that hasn't been asked to load yet.
    if (state.kind != LoadState::Kind::Loaded) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // Null on the first pass, where delete does nothing. Later it takes the old cards and lists
    // with it and removes them from m_column.
    delete m_content;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    // Both cards have stretch 1 and the arrow none, so the cards share the width left over. The
    // ids are those asked for, which comparisonIn() has matched with the runs shown.
    cards->addWidget(runCard(ShownText::ours(tr("Before")), m_model->runA(), m_model->runAId()), 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(Icons::get(QStringLiteral("arrow.right"), Theme::secondaryLabel()).pixmap(18, 18));
    cards->addWidget(arrow);
    cards->addWidget(runCard(ShownText::ours(tr("After")), m_model->runB(), m_model->runBId()), 1);
    column->addLayout(cards);
    auto *pair = new QWidget;
    auto *row = new AdaptiveRowLayout(760, 16, pair);
    row->addWidget(list(tr("Newly failing"), m_model->newlyFailing(), Theme::color(NamedColor::Red),
        QStringLiteral("xmark.circle.fill")));
    row->addWidget(list(tr("Newly passing"), m_model->newlyPassing(), Theme::color(NamedColor::Green),
        QStringLiteral("checkmark.circle.fill")));
    column->addWidget(pair);
    // Passing the secondary colour is what makes list() keep these entries in primary text.
    column->addWidget(
        list(tr("Unchanged"), m_model->stable(), Theme::secondaryLabel(), QStringLiteral("equal.circle")));
    m_column->insertWidget(1, m_content);
    m_column->addStretch(1);
    m_stack->setCurrentIndex(2);
}

} // namespace Pelorin
