/*
 * Shows one of three stacked pages, busy, unavailable or content, according to what
 * ErrorDetailStore holds. A changed detail goes to rebuild(), which throws away the old content,
 * builds new cards from the detail and ends in sync(). Changes of error or of the updating flag go
 * straight to sync(), which only adjusts titles, buttons and the page on show, so the cards and
 * their scroll position survive. The toolbar's status buttons call the model, and the result
 * returns through the same store signals.
 */
#include "Cloud/ErrorDetailView.h"

#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudViewKit.h"
#include "Cloud/ErrorsText.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QList<CloudColumn<ErrorEvent>> errorEventColumns()
{
    // Turns a missing value into a dash, so an empty cell reads as "not sent". The column
    // functions capture it by copy because they outlive this call.
    const auto dash
        = [](const std::optional<Outside> &text) { return text ? text->row() : QStringLiteral("—"); };
    return {
        { .title = QStringLiteral("When"),
            .text = [](const ErrorEvent &e) { return PLFormat::relative(e.ts); },
            .toolTip = [](const ErrorEvent &e) { return ErrorsText::dateTime(e.ts); },
            .color = [](const ErrorEvent &) { return std::optional(NamedColor::Secondary); },
            .width = 110 },
        { .title = QStringLiteral("URL / route"),
            .text = [dash](const ErrorEvent &e) { return dash(e.url); },
            .toolTip = [](const ErrorEvent &e) { return e.url ? e.url->wire() : QString(); },
            .width = 0 },
        { .title = QStringLiteral("User"),
            .text = [dash](const ErrorEvent &e) { return dash(e.userExternalId); },
            .width = 110 },
        { .title = QStringLiteral("Release"),
            .text = [dash](const ErrorEvent &e) { return dash(e.release); },
            .width = 70 },
    };
}

// Beside the details card, the stack and the events take all the width the row has left.
class ErrorDetailWideColumn final : public QWidget
{
public:
    // Only a hint, not a minimum: it outbids the details card for the row's width, yet the layout
    // may still give the column less.
    QSize sizeHint() const override { return { 4096, QWidget::sizeHint().height() }; }
};

} // namespace

ErrorDetailView::ErrorDetailView(AppModel &app, qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new ErrorDetailModel(app, id, this))
{
    // Ties the model's keyed reload to this widget, so that it loads only while the page is on
    // screen.
    m_model->reload().follow(this);
    m_resolve = cloudToolButton(tr("Resolve"), QStringLiteral("checkmark.circle"), tr("Resolve this issue"));
    m_ignore = cloudToolButton(tr("Ignore"), QStringLiteral("eye.slash"), tr("Ignore this issue"));
    m_reopen = cloudToolButton(
        tr("Reopen"), QStringLiteral("arrow.uturn.backward.circle"), tr("Reopen this issue"));
    m_browser = cloudToolButton(tr("Open in Browser"), QStringLiteral("safari"));
    // The frame takes its list of actions once, at construction. This holder keeps the copy
    // button's place in it while rebuild() replaces or removes the button inside.
    m_copyHolder = new QWidget;
    auto *copyLayout = new QHBoxLayout(m_copyHolder);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    // The click has nobody to await the task, so it is detached. A failure still reaches the user
    // through the model's actionError, which the alert below shows.
    connect(m_resolve, &QToolButton::clicked, m_model,
        [this] { detach(m_model->setStatus(ErrorStatus::Resolved)); });
    connect(m_ignore, &QToolButton::clicked, m_model,
        [this] { detach(m_model->setStatus(ErrorStatus::Ignored)); });
    connect(
        m_reopen, &QToolButton::clicked, m_model, [this] { detach(m_model->setStatus(ErrorStatus::Open)); });
    connect(m_browser, &QToolButton::clicked, this,
        [this] { m_app.openInBrowser(ErrorsText::webUrl(m_model->id())); });

    m_frame = new PageFrame(m_model->title(), { m_resolve, m_ignore, m_reopen, m_copyHolder, m_browser });
    m_states = new QStackedWidget;
    m_busy = new BusyIndicator(32);
    auto *busyPage = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    // Has to be added first: sync() selects the busy page as index 0, not by pointer.
    m_states->addWidget(busyPage);
    m_unavailable = new CloudUnavailable(
        ShownText::ours(tr("Couldn't load issue")), QStringLiteral("exclamationmark.triangle"));
    m_unavailable->setAction(tr("Try Again"), [this] { m_model->tryAgain(); });
    m_states->addWidget(m_unavailable);
    m_frame->setBody(m_states);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    new ActionErrorAlert(m_model->actionError(), this);

    ErrorDetailStore &store = m_model->store();
    // Only this signal recreates the cards. The two below can't alter what the cards say, so they
    // skip that work.
    connect(&store, &ErrorDetailStore::detailChanged, this, &ErrorDetailView::rebuild);
    connect(&store, &ErrorDetailStore::errorChanged, this, &ErrorDetailView::sync);
    connect(&store, &ErrorDetailStore::isUpdatingChanged, this, &ErrorDetailView::sync);
    sync();
}

void ErrorDetailView::sync()
{
    const ErrorDetailStore &store = m_model->store();
    const auto &detail = store.detail();
    m_frame->setTitle(m_model->title());
    m_frame->setSubtitle(m_model->subtitle());
    // False without a detail too, which is why Reopen tests `detail` again. No detail shows none
    // of the three buttons, an open issue shows Resolve and Ignore, and a resolved or ignored one
    // shows Reopen alone.
    const bool open = detail && detail->g.errorStatus() == ErrorStatus::Open;
    m_resolve->setVisible(open);
    m_ignore->setVisible(open);
    m_reopen->setVisible(detail && !open);
    m_copyHolder->setVisible(m_copyStack != nullptr);
    // The detail wins over the error, so a failed reload keeps the last content on screen, and the
    // unavailable page appears only when there is nothing else to show. This branch needs
    // m_content to exist, which is why rebuild() creates it before calling sync().
    if (detail)
        m_states->setCurrentWidget(m_content);
    else if (store.error())
        m_states->setCurrentWidget(m_unavailable);
    else
        m_states->setCurrentIndex(0);
    m_unavailable->setMessage(store.errorText());
    // Disables the whole page while a status change runs, so a second one can't be clicked on top
    // of it.
    setEnabled(!store.isUpdating());
}

void ErrorDetailView::rebuild()
{
    const auto &detail = m_model->store().detail();
    // The button itself is destroyed later, back in the event loop, but the pointer is cleared at
    // once because sync() reads it to decide whether the holder is visible.
    if (m_copyStack) {
        m_copyStack->deleteLater();
        m_copyStack = nullptr;
    }
    if (detail && detail->latestStack()) {
        // Copies the stack as it was received, whereas stackCard() displays only a bounded part of
        // it.
        m_copyStack = new CopyButton(detail->latestStack()->wire(), tr("Copy stack"));
        m_copyHolder->layout()->addWidget(m_copyStack);
    }
    if (m_content) {
        // A stacked widget doesn't delete a page it removes, hence the separate deleteLater(). The
        // events table lives inside that page, so its pointer is cleared with it.
        m_states->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
        m_events = nullptr;
    }
    // Without a detail nothing is built, and sync() falls back to the error or the busy page.
    if (detail) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(16);
        layout->addWidget(header(*detail));
        auto *row = new QWidget;
        auto *adaptive = new AdaptiveRowLayout(680, 16, row);
        adaptive->setContentsMargins(0, 0, 0, 0);
        auto *left = new ErrorDetailWideColumn;
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(16);
        leftLayout->addWidget(stackCard(*detail));
        leftLayout->addWidget(eventsCard(*detail));
        adaptive->addWidget(left);
        adaptive->addWidget(detailsCard(*detail));
        layout->addWidget(row);
        layout->addStretch(1);
        auto *scroll = new QScrollArea;
        // Makes the column follow the viewport's width. Otherwise it would keep its own size and
        // the adaptive row inside wouldn't react when the page gets narrower.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(column);
        m_content = scroll;
        m_states->addWidget(m_content);
    }
    sync();
}

QWidget *ErrorDetailView::header(const ErrorGroupDetail &detail)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    // The type stays on one line, shortened if need be, with a tooltip to read more of it. The
    // message further down wraps over as many lines as it takes.
    auto *type = new ElidedLabel(detail.g.type.row());
    type->setToolTip(detail.g.type.toolTip());
    type->setObjectName(QStringLiteral("type"));
    type->setFont(cloudMono(font(), 1.25, QFont::DemiBold));
    QPalette palette = type->palette();
    palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    type->setPalette(palette);
    top->addWidget(type);
    const ErrorStatus status = detail.g.errorStatus();
    auto *pill = new Pill(
        label(status), status == ErrorStatus::Open ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
    pill->setObjectName(QStringLiteral("statusPill"));
    top->addWidget(pill);
    top->addStretch(1);
    layout->addLayout(top);
    auto *message = new QLabel(detail.g.message.wrapped());
    // The message is outside text: with the format left to detection, markup inside it could be
    // rendered instead of shown.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);
    auto *app = new QHBoxLayout;
    app->setSpacing(4);
    app->addWidget(new AppDot(detail.appName, detail.appColor));
    app->addWidget(cloudCaption(OutsideText::sentence(QStringLiteral("(%1)"), detail.environment)));
    app->addStretch(1);
    layout->addLayout(app);
    return box;
}

namespace {
// Bounds for the text laid out in the stack's view; they don't touch what the copy button takes.
constexpr qsizetype stackLimit = 200'000;
constexpr qsizetype stackLines = 2000;
} // namespace

QWidget *ErrorDetailView::stackCard(const ErrorGroupDetail &detail)
{
    const auto stack = detail.latestStack();
    // rebuild() tests the same latestStack(), so this placeholder and the absence of a copy button
    // go together.
    if (!stack)
        return new SectionCard(ShownText::ours(tr("Latest stack trace")),
            new EmptyLine(ShownText::ours(tr("No stack trace was sent with this error.")), 12.0 / 13.0));
    // Its first lines: a stack of a whole log laid out again at each resize of the page. "Copy stack"
    // copies it whole.
    auto *text = new QPlainTextEdit(stack->shown(stackLimit, stackLines));
    text->setObjectName(QStringLiteral("stack"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(cloudMono(font()));
    text->setFrameShape(QFrame::NoFrame);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, Theme::withAlpha(Theme::quaternaryFill(), 0.4));
    text->setPalette(palette);
    // Height follows content up to 360. With a line spacing of 16, five lines need 5 * 16 + 28 =
    // 108 and get it; thirty need 508 and get 360, the rest being scrolled. The line count stops
    // at 400 so that the cast and the product stay within int. The font must already be set, since
    // its metrics are used here, and the 2 * 10 matches the document margin set below.
    const int lines = int(std::min<qsizetype>(stack->wire().count(u'\n') + 1, 400));
    const int needed = lines * text->fontMetrics().lineSpacing() + 2 * 10 + 8;
    text->setFixedHeight(std::min(needed, 360));
    text->document()->setDocumentMargin(10);
    return new SectionCard(ShownText::ours(tr("Latest stack trace")), text);
}

QWidget *ErrorDetailView::eventsCard(const ErrorGroupDetail &detail)
{
    // Leaves m_events null, as rebuild() set it, so the member may be used only after a test.
    if (detail.events.isEmpty())
        return new SectionCard(ShownText::ours(tr("Recent events")),
            new EmptyLine(ShownText::ours(tr("No events in the window.")), 12.0 / 13.0));
    auto *model = new CloudTableModel<ErrorEvent>(errorEventColumns());
    model->setRows(detail.events);
    m_events = cloudTable(model, false);
    // A table view doesn't own its model. With the table as parent, the model goes when the old
    // content is deleted.
    model->setParent(m_events);
    m_events->verticalHeader()->setDefaultSectionSize(24);
    m_events->setSelectionMode(QAbstractItemView::NoSelection);
    const qsizetype n = detail.events.size();
    // Height and scrolling both derive from the same row count, which is at least 1 here because
    // the empty case has returned.
    setTableHeight(m_events, ErrorsText::eventsTableHeight(n), ErrorsText::eventsTableScrolls(n));
    return new SectionCard(ShownText::ours(tr("Recent events")), m_events);
}

QWidget *ErrorDetailView::detailsCard(const ErrorGroupDetail &detail)
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(8);
    int row = 0;
    for (const ErrorsText::DetailRow &item : ErrorsText::detailRows(detail)) {
        layout->addWidget(cloudCallout(item.label), row, 0, Qt::AlignLeft | Qt::AlignTop);
        // A culprit or a release is the cloud's text: the card shows its beginning, a copy takes it all.
        auto *value = item.whole ? new OutsideTextLabel(*item.whole) : new OutsideTextLabel(item.value);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QFont small = value->font();
        small.setPointSizeF(small.pointSizeF() * 12.0 / 13.0);
        // Identifiers set in monospace take the page's font size through cloudMono; other values
        // are reduced by 12/13, so 13 points become 12.
        value->setFont(item.mono ? cloudMono(font()) : small);
        tintLabel(value, std::nullopt);
        // Named after its row's label, so a given value can be found among the card's children.
        value->setObjectName(item.label);
        layout->addWidget(value, row, 1);
        ++row;
    }
    // The values' column takes the spare width, which pushes the right-aligned values to the
    // card's edge while the labels stay at the left.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(row, 1); // a card taller than its rows keeps them at the top
    auto *card = new SectionCard(ShownText::ours(tr("Details")), grid);
    // Keeps the card between 240 and 320, so the wide column beside it, with its oversized hint,
    // can't squeeze it away.
    card->setMinimumWidth(240);
    card->setMaximumWidth(320);
    return card;
}

} // namespace Pelorin

#include "moc_ErrorDetailView.cpp"
