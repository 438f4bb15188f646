/*
 * Lays out the test form, the direction filter, the log table and the detail pane, and links them
 * to ConnWebhookLogModel. Input travels one way: the fields, the buttons and the table's current
 * row write to the model or start one of its coroutines. The model's signals then drive three
 * refresh methods, which read the model afresh: refreshForm for Send and the result, refreshLog
 * for a new set of records, and refreshDetail for the selection. The table reads through
 * WebhookLogCells, which turns the model's widget-free tones and symbol names into colours and
 * icons.
 */
#include "Settings/Connect/ConnWebhookLogView.h"

#include "Panes/PaneStyle.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnWebhookLogModel.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

// Tones to the theme's colours, the direction symbol to its icon, the endpoint in monospace.
class WebhookLogCells : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The index belongs to this proxy, so index.data() comes back into this method with ToneRole
    // or SymbolRole. Neither is handled here, so that inner call falls through to the base class
    // and reaches the source model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole) {
            switch (ConnWebhookLogModel::Tone(index.data(ConnWebhookLogModel::ToneRole).toInt())) {
            case ConnWebhookLogModel::Tone::Secondary:
                return Theme::color(NamedColor::Secondary);
            case ConnWebhookLogModel::Tone::Green:
                return Theme::color(NamedColor::Green);
            case ConnWebhookLogModel::Tone::Red:
                return Theme::color(NamedColor::Red);
            case ConnWebhookLogModel::Tone::Plain:
                return {};
            }
        }
        if (role == Qt::DecorationRole && index.column() == ConnWebhookLogModel::Direction)
            return Icons::get(
                index.data(ConnWebhookLogModel::SymbolRole).toString(), Theme::color(NamedColor::Secondary));
        if (role == Qt::FontRole && index.column() == ConnWebhookLogModel::Endpoint)
            return PaneStyle::monospaced(0.95);
        return QIdentityProxyModel::data(index, role);
    }
};

QLabel *webhookHeading(const ShownText &text)
{
    QLabel *label = PaneStyle::captionLabel(text);
    // Starts from the caption's own font, so the weight is all that changes.
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel *webhookCode(double scale)
{
    auto *label = new QLabel;
    // QLabel would otherwise guess the format, and an endpoint that looks like markup would be
    // rendered instead of shown.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PaneStyle::monospaced(scale));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A payload or a response as the runner logged it: its start, wrapped even inside a token; Copy
// gives the whole.
OutsideTextLabel *webhookBody()
{
    auto *label = new OutsideTextLabel;
    label->setFont(PaneStyle::monospaced(0.85));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The limits apply to what is shown; a large payload would otherwise make the label very tall.
    label->setShownLimits(OutsideText::detailLimit, OutsideText::detailLines);
    return label;
}

} // namespace

// Widgets are built first, then the signals are connected, and the two refresh calls at the end
// set the starting state. The model is a child of this view, and the lambdas that hold it as a
// bare pointer are connected with the model as context, so those connections end with it.
ConnWebhookLogView::ConnWebhookLogView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new ConnWebhookLogModel(app, this))
    , m_url(new QLineEdit)
    , m_secret(new QLineEdit)
    , m_send(new QPushButton(tr("Send")))
    , m_result(new PaneTestResultLabel)
    , m_direction(new SegmentedControl)
    , m_refresh(new QToolButton)
    , m_clear(new QPushButton(tr("Clear Log…")))
    , m_table(new QTableView)
    , m_split(new FitSplitter)
    , m_detail(new QStackedWidget)
    , m_request(webhookCode(0.95))
    , m_payload(webhookBody())
    , m_response(webhookBody())
{
    ConnWebhookLogModel *model = m_model;

    m_url->setPlaceholderText(u"https://example.com/hooks/pelorin"_s);
    m_url->setAccessibleName(tr("URL"));
    m_secret->setEchoMode(QLineEdit::Password);
    m_secret->setPlaceholderText(tr("Signing secret (optional)"));
    m_secret->setAccessibleName(tr("Signing secret"));
    m_secret->setFixedWidth(200);
    // The JSON sample goes in through arg(), which keeps it out of the text to be translated.
    QLabel *caption = PaneStyle::captionLabel(
        ShownText::ours(tr("POSTs %1 with an X-Pelorin-Signature HMAC-SHA256 header when a secret is set.")
                            .arg(u"{\"event\":\"test\"}"_s)));
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    auto *tester = new QGroupBox(tr("Send a test webhook"));
    Column { Row { m_url, m_secret, m_send }, Row { caption, Stretch {}, m_result }, spacing(8), margins(4) }
        .attachTo(tester);
    tester->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // The labels stand in the order of ConnWebhookLogModel::directions(), because the index is
    // what links the two: 1 is "inbound" here and there. A new direction has to be added at the
    // same position in both.
    m_direction->setOptions({ tr("All"), tr("Inbound"), tr("Outbound") });
    m_direction->setCurrentIndex(0);
    m_direction->setFixedWidth(260);
    m_direction->setCursor(Qt::PointingHandCursor);
    m_direction->setAccessibleName(tr("Direction"));
    m_refresh->setText(tr("Refresh"));
    m_refresh->setIcon(Icons::get(u"arrow.clockwise"_s));
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // An identity proxy keeps row numbers equal to the model's, and sorting is off. That is why
    // the current row can go straight to setSelected() below; a proxy that sorts or filters would
    // need mapToSource() there.
    auto *cells = new WebhookLogCells(this);
    cells->setSourceModel(model);
    m_table->setModel(cells);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->hide();
    // A long endpoint stays on one line and loses its middle, so both the host and the end of the
    // path remain readable.
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    // Room for the fixed columns and a little of the endpoint; a pane narrower than that (beside the
    // agent) scrolls the table sideways rather than pushing it past the pane's edge, and then the
    // endpoint keeps its whole width rather than going down to a sliver.
    m_table->setMinimumWidth(280);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setStretchLastSection(false);
    // The five pairs follow the order of Column, so a new column needs its pair at the matching
    // place. The direction column holds an icon alone and has 20 + 8 = 28 for both values.
    fitTableColumns(m_table,
        { { wholeCellsWidth, 140 + 16 }, { 20 + 8, 20 + 8 }, { wholeCellsWidth, 160 },
            { wholeCellsWidth, 50 + 16 }, { wholeCellsWidth, 60 + 16 } },
        ConnWebhookLogModel::Endpoint);

    QLabel *pick = PaneStyle::secondaryLabel(ShownText::ours(tr("Select an event")));
    pick->setAlignment(Qt::AlignCenter);
    m_noSelection = pick;
    auto *record = new QWidget;
    Column { m_request, webhookHeading(ShownText::ours(tr("Payload"))), m_payload,
        webhookHeading(ShownText::ours(tr("Response"))), m_response, Stretch {}, spacing(8), margins(10) }
        .attachTo(record);
    auto *scroll = new QScrollArea;
    scroll->setWidget(record);
    // The record takes the width of the viewport, which makes the wrapped labels break there
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar permanently present, the width left for the text doesn't depend on its height,
    // so the labels don't wrap anew as a bar comes and goes.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_record = scroll;
    // The first page added to a QStackedWidget becomes the current one, so the pane starts without
    // a record.
    m_detail->addWidget(m_noSelection);
    m_detail->addWidget(m_record);
    m_detail->setMinimumWidth(220);
    m_split->addWidget(m_table);
    m_split->addWidget(m_detail);
    // Dragging the handle can't shrink the table or the detail to nothing.
    m_split->setChildrenCollapsible(false);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 2);

    m_empty = new EmptyState(u"arrow.left.arrow.right"_s, ShownText::ours(tr("No webhook activity")),
        ShownText::ours(tr("Inbound triggers and outbound deliveries appear here.")));

    auto *content = new QWidget;
    Column { tester, Row { m_direction, Stretch {}, m_refresh, m_clear }, m_split, m_empty, spacing(12),
        margins(20) }
        .attachTo(content);
    // The pane receives the means to load, not a finished load, and passes in its own cancellation
    // token.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // url is a plain field that emits nothing, so Send is re-evaluated by hand after each edit.
    // The secret below has no part in canSend() and needs no refresh.
    connect(m_url, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->url = text;
        refreshForm();
    });
    connect(m_secret, &QLineEdit::textChanged, model, [model](const QString &text) { model->secret = text; });
    connect(m_send, &QPushButton::clicked, this, [this] {
        // Asked again at the click, so the model's present state decides and not the button's last
        // refresh.
        if (m_model->canSend())
            detach(m_model->sendTest());
    });
    // An index outside the list makes value() return an empty string, which setDirection() ignores
    // as an unknown direction.
    connect(m_direction, &ChoiceButtons::activated, model,
        [model](int index) { model->setDirection(ConnWebhookLogModel::directions().value(index)); });
    // Moves the control back when the model has returned to an earlier filter. Should the control
    // report this as a choice, setDirection() finds the same direction and stops.
    connect(model, &ConnWebhookLogModel::directionChanged, this, [this] {
        m_direction->setCurrentIndex(int(ConnWebhookLogModel::directions().indexOf(m_model->direction())));
    });
    // Reloads with the current filter; a load still under way is outdated by the new one.
    connect(m_refresh, &QToolButton::clicked, model, [model] { detach(model->load()); });
    connect(m_clear, &QPushButton::clicked, this, &ConnWebhookLogView::confirmClear);
    connect(model, &ConnWebhookLogModel::resultChanged, this, &ConnWebhookLogView::refreshForm);
    connect(model, &QAbstractItemModel::modelReset, this, &ConnWebhookLogView::refreshLog);
    connect(model, &ConnWebhookLogModel::selectionChanged, this, &ConnWebhookLogView::refreshDetail);
    // Must follow setModel(), which gives the table a new selection model; a connection made
    // earlier would listen to the old one. Moving between cells of one row doesn't fire this
    // signal.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
        [model](const QModelIndex &current) {
            model->setSelected(current.isValid() ? std::optional(current.row()) : std::nullopt);
        });
    // Starting state: with no URL Send is disabled, and with no records the empty notice replaces
    // the table and Clear Log is disabled.
    refreshForm();
    refreshLog();
}

QWidget *ConnWebhookLogView::detailShown() const
{
    return m_detail->currentWidget();
}

void ConnWebhookLogView::refreshForm()
{
    // Runs on each URL edit and each new result, the two things canSend() depends on. Send
    // therefore goes grey as a test starts and comes back once its outcome is set.
    m_send->setEnabled(m_model->canSend());
    m_result->setResult(m_model->result());
}

void ConnWebhookLogView::refreshLog()
{
    const bool empty = m_model->events().isEmpty();
    m_empty->setVisible(empty);
    m_split->setVisible(!empty);
    m_clear->setEnabled(!empty);
    // The same row number can mean another record after a reset, so the detail is read again even
    // if the selection didn't change.
    refreshDetail();
}

void ConnWebhookLogView::refreshDetail()
{
    const std::optional<ConnWebhookEvent> record = m_model->selectedEvent();
    if (!record) {
        // The model can drop its selection while the rows stay, as when another filter is picked
        // and the reply is still awaited. The table's highlight is removed here to match.
        if (m_table->selectionModel()->hasSelection())
            m_table->clearSelection();
        m_detail->setCurrentWidget(m_noSelection);
        return;
    }
    m_request->setText(ConnWebhookLogModel::requestLine(*record));
    // Each label bounds what it shows and copies the whole.
    m_payload->setOutsideText(ConnWebhookLogModel::pretty(record->payload.value_or(JSONValue())));
    m_response->setOutsideText(ConnWebhookLogModel::pretty(record->responseBody.value_or(JSONValue())));
    // Switched last, once all three labels hold the new record, so the page doesn't come up with
    // the previous one's text.
    m_detail->setCurrentWidget(m_record);
}

void ConnWebhookLogView::confirmClear()
{
    ConnWebhookLogModel *model = m_model;
    // The answer arrives later through the callback, and the view may have been closed by then,
    // taking the model with it; hence the QPointer. Any answer but yes leaves the log alone.
    askDestructive(this, ShownText::ours(tr("Clear the webhook log?")), ShownText(),
        ShownText::ours(tr("Clear")), [model = QPointer(model)](bool ok) {
            if (ok && model)
                detach(model->clear());
        });
}

} // namespace Pelorin

#include "moc_ConnWebhookLogView.cpp"
