/*
 * Shows the error groups with their filters and lets the user open, resolve, ignore or reopen each
 * one. Control runs in a loop: a picker writes to the store, the store signals, and sync() copies
 * its state back into the widgets, while a new response makes rebuild() replace the tiles and the
 * card. Rows are never updated in place; they are built from one response and thrown away with it.
 * The page class at the end puts this list on a stack, where opening a group pushes a route that
 * becomes a detail page.
 */
#include "Cloud/ErrorsListView.h"

#include "AppModel/AppModel.h"
#include "AppModel/ErrorRoute.h"
#include "Charts/AutoRefreshAdapter.h"
#include "Charts/DashboardComponents.h"
#include "Charts/TrendViews.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudViewKit.h"
#include "Cloud/ErrorDetailView.h"
#include "Cloud/ErrorsText.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr std::chrono::seconds errorsAutoRefresh { 60 };

// The order here is the picker's order: the constructor fills the box from it, turns a chosen
// index into a status with it, and sync() searches it for the way back. Index 1 is Resolved; index
// 3 is "All", held as nullopt, which means no status filter. An index outside the list also yields
// nullopt, because value() then returns a default pair.
const QList<std::pair<QString, std::optional<ErrorStatus>>> &errorsStatusOptions()
{
    static const QList<std::pair<QString, std::optional<ErrorStatus>>> options {
        { QStringLiteral("Open"), ErrorStatus::Open },
        { QStringLiteral("Resolved"), ErrorStatus::Resolved },
        { QStringLiteral("Ignored"), ErrorStatus::Ignored },
        { QStringLiteral("All"), std::nullopt },
    };
    return options;
}

// A group's row: the whole row carries the context menu and the pointing hand; a click on the text
// opens the group.
class ErrorsIssueRow : public QWidget
{
public:
    // Both callbacks are set by row() and may be empty, so each is tested before its call. The
    // menu is filled anew at each request.
    std::function<void(QMenu &)> fillMenu;
    std::function<void()> open;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        if (fillMenu)
            fillMenu(menu);
        menu.exec(event->globalPos());
    }
    // Only the left button opens the group, so the right click that asks for the menu does not
    // also leave the page. The row's push buttons take their own left clicks, which keeps Resolve
    // from opening the group as well.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && open)
            open();
    }
};

// The fixed width makes the numbers of all rows stand in one column, whatever their length;
// without it, a row with a longer count would shift its sparkline.
QWidget *errorsCount(double value, const ShownText &word, int width)
{
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *number = textLabel(ShownText::ours(PLFormat::compact(value)), 12.0 / 13.0, QFont::DemiBold);
    number->setAlignment(Qt::AlignRight);
    QLabel *caption = cloudCaption(word);
    caption->setAlignment(Qt::AlignRight);
    layout->addWidget(number);
    layout->addWidget(caption);
    return box;
}

} // namespace

ErrorsListView::ErrorsListView(
    AppModel &app, std::optional<QString> appId, OpenIssue openIssue, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new ErrorsListModel(app, std::move(appId), this))
    , m_openIssue(std::move(openIssue))
{
    m_model->reload().follow(this);
    ErrorsStore &store = m_model->store();
    // The control reports only an index, so its options must be in the same order as
    // allCases<InsightRange>(), which sync() also uses for the way back. An index outside the list
    // falls back to Week.
    m_range = cloudRangeControl(InsightsText::rangeOptions(), [model = m_model](int index) {
        model->store().setRange(allCases<InsightRange>().value(index, InsightRange::Week));
    });
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    connect(m_refresh, &QToolButton::clicked, m_model, [this] { m_model->reload().refresh(); });
    // Only the list of all apps gets this button. In a scoped list m_browser stays null, which the
    // choice of frame below tests and callers of browserButton() must expect.
    if (!m_model->isScoped()) {
        m_browser = cloudToolButton(tr("Open in Browser"), QStringLiteral("safari"));
        connect(
            m_browser, &QToolButton::clicked, this, [this] { m_app.openInBrowser(ErrorsText::webUrl()); });
    }
    m_frame = m_browser ? new PageFrame(m_model->title(), { m_range, m_refresh, m_browser })
                        : new PageFrame(m_model->title(), { m_range, m_refresh });
    // The pickers outlive the cards that show them: a response rebuilds the card, a reset removes it.
    m_filters = new QWidget(this);
    // Hidden until rebuild() has a card to put it in; as a bare child of the view it has no place
    // in the layout.
    m_filters->hide();
    auto *filterRow = new QHBoxLayout(m_filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    m_status = new QComboBox;
    markNotAnEdit(m_status); // filters and sorts what is shown
    for (const auto &[text, status] : errorsStatusOptions())
        m_status->addItem(text);
    m_status->setAccessibleName(tr("Status"));
    // activated fires only when the user picks an entry, not on setCurrentIndex(). That lets
    // sync() set the index without writing the value back to the store and starting a loop;
    // currentIndexChanged would not give this.
    connect(m_status, &QComboBox::activated, m_model,
        [this](int index) { m_model->store().setStatus(errorsStatusOptions().value(index).second); });
    m_environment = new QComboBox;
    markNotAnEdit(m_environment);
    m_environment->addItems({ tr("Production"), tr("All environments") });
    m_environment->setAccessibleName(tr("Environment"));
    // Index 0 is "Production", so the order of the two entries above carries the meaning. sync()
    // holds the reverse: true selects 0, false selects 1.
    connect(m_environment, &QComboBox::activated, m_model,
        [this](int index) { m_model->store().setProductionOnly(index == 0); });
    m_sort = new QComboBox;
    markNotAnEdit(m_sort);
    for (ErrorSort sort : allCases<ErrorSort>())
        m_sort->addItem(label(sort));
    m_sort->setAccessibleName(tr("Sort"));
    m_sort->setToolTip(tr("Sort issues"));
    // The entries were added in allCases order, so the index leads straight back to the sort; one
    // outside the list gives Events.
    connect(m_sort, &QComboBox::activated, m_model, [this](int index) {
        m_model->store().setSort(allCases<ErrorSort>().value(index, ErrorSort::Events));
    });
    for (QComboBox *picker : { m_status, m_environment, m_sort })
        filterRow->addWidget(picker);

    m_body = cloudPageBody(ShownText::ours(tr("Couldn't load errors")),
        QStringLiteral("Cloud/ErrorsListView.cpp"), [model = m_model] { model->reload().refresh(); });
    // This goes through the model's separate retry runner, while the callback passed to
    // cloudPageBody above asks the reload task for a refresh.
    m_body.unavailable->setAction(tr("Try Again"), [model = m_model] { model->tryAgain(); });
    m_frame->setBody(m_body.states);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    new ActionErrorAlert(m_model->actionError(), this);
    // The lambda keeps the address of the store itself, not of the local reference, so it stays
    // valid after the constructor returns, for as long as the model keeps its store.
    installAutoRefresh(
        this, errorsAutoRefresh, [store = &store] { return store->isLoading(); },
        [model = m_model] { model->reload().refresh(); });

    // These signals only need the widgets brought up to date. The response has its own connection
    // below, because replacing every row on each filter or loading change would be wasted work and
    // would drop rows while the old reply is still shown.
    for (auto changed : std::initializer_list<void (ErrorsStore::*)()> { &ErrorsStore::rangeChanged,
             &ErrorsStore::statusChanged, &ErrorsStore::productionOnlyChanged, &ErrorsStore::sortChanged,
             &ErrorsStore::errorChanged, &ErrorsStore::isLoadingChanged })
        connect(&store, changed, this, &ErrorsListView::sync);
    connect(&store, &ErrorsStore::responseChanged, this, &ErrorsListView::rebuild);
    // No signal has fired yet, so this first call gives the pickers, the subtitle and the body
    // their starting state.
    sync();
}

// Copies the store's state into the widgets that live as long as the view. It creates nothing and
// may run at any time, also several times for one change, since each call sets the same values
// again.
void ErrorsListView::sync()
{
    const ErrorsStore &store = m_model->store();
    m_frame->setSubtitle(m_model->subtitle());
    m_range->setCurrentIndex(int(allCases<InsightRange>().indexOf(store.range())));
    // The status is optional, so the loop compares whole optionals: a store without a status
    // matches the "All" entry at index 3, and Ignored matches index 2.
    for (int i = 0; i < errorsStatusOptions().size(); ++i) {
        if (errorsStatusOptions().at(i).second == store.status())
            m_status->setCurrentIndex(i);
    }
    m_environment->setCurrentIndex(store.productionOnly() ? 0 : 1);
    m_sort->setCurrentIndex(int(allCases<ErrorSort>().indexOf(store.sort())));
    m_refresh->setLoading(store.isLoading());
    // The body gets both facts, since an error can arrive while an earlier response is still there
    // to show.
    m_body.show(store.response().has_value(), store.error());
}

// Replaces the tiles and the card with ones built from the current response. Without a response it
// only removes the old ones and leaves the three pointers null.
void ErrorsListView::rebuild()
{
    const auto &response = m_model->store().response();
    // The filters must leave the old card before it is deleted: a widget deletes its children, so
    // the three pickers would go with the card and their pointers would dangle.
    m_filters->hide();
    m_filters->setParent(this);
    // m_rows is missing here because it sits inside the card and goes with it. deleteLater() waits
    // for the event loop, so a handler still running in one of the old rows can finish first.
    for (QWidget *old : { m_tiles, m_card }) {
        if (old) {
            m_body.column->removeWidget(old);
            old->deleteLater();
        }
    }
    // Cleared before the test below, so that rows() never hands out a container already due for
    // deletion.
    m_tiles = m_card = m_rows = nullptr;
    if (response) {
        const ErrorSummary &s = response->summary;
        const auto plain = [](QString text) { return GrowthLine { std::move(text), NamedColor::Secondary }; };
        m_tiles = cloudTiles({
            { tr("Open issues"), PLFormat::compact(s.openIssues), plain(tr("needing attention")),
                QStringLiteral("exclamationmark.triangle") },
            { tr("New issues"), PLFormat::compact(s.newIssues), plain(tr("first seen in this range")),
                QStringLiteral("sparkles") },
            { tr("Error events"), PLFormat::compact(s.events),
                plain(PLFormat::compact(s.last24h) + QStringLiteral(" in the last 24h")),
                QStringLiteral("bolt") },
            { tr("Users affected"), PLFormat::compact(s.usersAffected),
                plain(tr("identified users who hit an error")), QStringLiteral("person") },
        });
        m_rows = new QWidget;
        auto *rows = new QVBoxLayout(m_rows);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // The notice takes the place of the rows in the same container, so the card and its
        // filters stay and the user can choose another filter.
        if (response->groups.isEmpty())
            rows->addWidget(emptyState());
        // The line goes before each row but the first, so three groups get two lines and none
        // hangs at the end.
        for (qsizetype i = 0; i < response->groups.size(); ++i) {
            if (i > 0)
                rows->addWidget(separatorLine());
            rows->addWidget(row(response->groups.at(i)));
        }
        // The card takes the filters in again; they were hidden at the start of this method, so
        // they have to be shown explicitly.
        m_card = new SectionCard(ShownText::ours(tr("Issues")), m_rows, m_filters);
        m_filters->show();
        // The tiles go in first, as the card's position 2 counts them. Position 0 is not touched
        // here.
        m_body.column->insertWidget(1, m_tiles);
        m_body.column->insertWidget(2, m_card);
    }
    // Runs last, so that the body chooses what to show after the new cards are in place.
    sync();
}

// Builds one row from left to right: the text, which takes the spare width, the sparkline, the two
// counts and the buttons. The row is a snapshot of its group: a status change shows only once a
// later response rebuilds the list.
QWidget *ErrorsListView::row(const ErrorGroup &group)
{
    auto *row = new ErrorsIssueRow;
    row->setObjectName(QStringLiteral("issueRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);

    auto *text = new QWidget;
    auto *lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    // Ends in an ellipsis short of room: a long type widened the page past the window.
    auto *type = new ElidedLabel(group.type.row());
    type->setObjectName(QStringLiteral("issueType"));
    type->setToolTip(group.type.toolTip());
    type->setFont(cloudMono(font(), 0.85, QFont::DemiBold));
    // Starts from the label's own palette, so only the text colour changes and the other roles
    // stay.
    QPalette red = type->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    type->setPalette(red);
    first->addWidget(type);
    if (group.isNew)
        first->addWidget(new Pill(QStringLiteral("NEW"), Theme::accent()));
    if (const auto pill = ErrorsText::statusPill(group.status))
        first->addWidget(new Pill(*pill, Theme::secondaryLabel()));
    first->addStretch(1);
    lines->addLayout(first);
    // Its first line, ending in an ellipsis at the row's width.
    auto *message = new ElidedLabel(group.message.row());
    message->setObjectName(QStringLiteral("issueMessage"));
    message->setToolTip(group.message.toolTip());
    // Lets the message shrink with the window, but not below 80 pixels, where little of it could
    // be read.
    message->setMinimumWidth(80);
    lines->addWidget(message);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    // Rows of a scoped list all belong to one app, so the dot that tells apps apart is left out.
    if (!m_model->isScoped())
        meta->addWidget(new AppDot(group.appName, group.appColor));
    // Ends in an ellipsis short of room (beside the agent) rather than widening the page.
    auto *metaText = new ElidedLabel(ErrorsText::rowMeta(group));
    QFont small = metaText->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    metaText->setFont(small);
    tintLabel(metaText, NamedColor::Secondary);
    metaText->setToolTip(OutsideText::toolTip(metaText->text()));
    meta->addWidget(metaText, 1);
    lines->addLayout(meta);
    layout->addWidget(text, 1);

    auto *spark = new Sparkline(group.sparkline, Theme::color(NamedColor::Red));
    spark->setMinimumWidth(40);
    spark->setMaximumWidth(120);
    spark->setFixedHeight(24);
    spark->setAccessibleName(tr("Events over time"));
    layout->addWidget(spark);
    layout->addWidget(errorsCount(group.events, ShownText::ours(tr("events")), 50));
    layout->addWidget(errorsCount(group.users, ShownText::ours(tr("users")), 44));

    // Copied out because group refers into the store's response, which a later reply can replace
    // while the callbacks below still exist.
    const qint64 id = group.id;
    // Anything but Open, so both Resolved and Ignored, gets the single Reopen action. The buttons
    // and the context menu share this value and therefore offer the same changes.
    const bool open = group.errorStatus() == ErrorStatus::Open;
    const auto button = [this, id](const QString &label, ErrorStatus status, const QString &symbol) {
        auto *b = new QPushButton(label);
        if (!symbol.isEmpty())
            b->setIcon(Icons::get(symbol));
        setPointer(b);
        // A click only asks the model for the change; neither the button nor the row alters its
        // own look.
        connect(b, &QPushButton::clicked, m_model, [this, id, status] { m_model->setStatus(id, status); });
        return b;
    };
    if (open) {
        layout->addWidget(button(tr("Resolve"), ErrorStatus::Resolved, QStringLiteral("checkmark")));
        layout->addWidget(button(tr("Ignore"), ErrorStatus::Ignored, {}));
    } else {
        layout->addWidget(button(tr("Reopen"), ErrorStatus::Open, {}));
    }

    row->open = [this, id] {
        if (m_openIssue)
            m_openIssue(id);
    };
    // Captures a copy of the whole group, since "Copy Message" needs its type and message long
    // after row() has returned.
    row->fillMenu = [this, group, open](QMenu &menu) {
        const qint64 id = group.id;
        menu.addAction(tr("Open Issue"), this, [this, id] {
            if (m_openIssue)
                m_openIssue(id);
        });
        menu.addSeparator();
        if (open) {
            menu.addAction(
                tr("Resolve"), m_model, [this, id] { m_model->setStatus(id, ErrorStatus::Resolved); });
            menu.addAction(
                tr("Ignore"), m_model, [this, id] { m_model->setStatus(id, ErrorStatus::Ignored); });
        } else {
            menu.addAction(tr("Reopen"), m_model, [this, id] { m_model->setStatus(id, ErrorStatus::Open); });
        }
        menu.addSeparator();
        menu.addAction(tr("Copy Message"), this,
            [group] { QGuiApplication::clipboard()->setText(ErrorsText::copyText(group)); });
        menu.addAction(
            tr("Open in Browser"), this, [this, id] { m_app.openInBrowser(ErrorsText::webUrl(id)); });
    };
    return row;
}

// The wording follows the status filter, while the sample request below it is shown for every
// filter.
QWidget *ErrorsListView::emptyState()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel *text = cloudCallout(ErrorsText::emptyText(m_model->store().status()), std::nullopt);
    text->setObjectName(QStringLiteral("emptyText"));
    layout->addWidget(text);
    layout->addWidget(new CodeBlock(
        ErrorsText::sampleBody(), tr("Report exceptions (the browser SDK does this automatically)")));
    return box;
}

// The path joins the two halves: the list pushes a group's id on it, and the stack turns that
// route into a page. It is created in the initializer list because both lambdas below copy its
// pointer.
ErrorsView::ErrorsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_path(new NavPath(this))
{
    m_list = new ErrorsListView(app, std::nullopt,
        [path = m_path](qint64 id) { path->push(QVariant::fromValue(ErrorRoute { id })); });
    // The stack calls this for a pushed route. The app is captured by address, so it must outlive
    // the stack.
    auto *stack
        = new NavStack(*m_path, m_list, [app = &app, path = m_path](const QVariant &route) -> QWidget * {
              // Any other route type gets no page from here; the test also keeps
              // value<ErrorRoute>() from returning a default route for a foreign variant.
              if (route.metaType() != QMetaType::fromType<ErrorRoute>())
                  return nullptr;
              return cloudPushedPage(new ErrorDetailView(*app, route.value<ErrorRoute>().id), *path);
          });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
}

} // namespace Pelorin

#include "moc_ErrorsListView.cpp"
