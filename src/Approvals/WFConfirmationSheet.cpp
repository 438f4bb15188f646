/*
 * Builds the approval dialog around a WFConfirmationPrompt, which holds the state and takes the
 * answers; the sheet itself decides nothing. Buttons and the reason field call slots of the
 * prompt, and the prompt's `changed` signal comes back to refresh(), which sets what is enabled,
 * shows the reason field and rebuilds the error banner. The countdown runs apart from that, on a
 * timer that calls refreshCountdown(). The constructor needs buildDetails() to have run before it
 * connects signals or refreshes, since the reason field and the error layout are made there.
 * Escape, Return, window close and reject() are all intercepted, so QDialog's own accept and
 * reject behaviour does not end the sheet.
 */
#include "Approvals/WFConfirmationSheet.h"

#include "Approvals/ApprovalHost.h"
#include "Approvals/ApprovalViewKit.h"
#include "Approvals/WFConfirmationPrompt.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "PelorinKit/Fmt.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Workflows/WorkflowJSON.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace ApprovalViewKit;

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return line;
}

// The style selects by object name because QLabel is itself a QFrame: a plain QFrame rule would
// also paint the tinted background and rounded corners behind each label inside the panel.
QWidget *panel(double opacity, QWidget *parent)
{
    auto *w = new QFrame(parent);
    w->setObjectName(QStringLiteral("panel"));
    w->setStyleSheet(
        QStringLiteral("QFrame#panel { background: rgba(217,119,6,%1); border-radius: 8px; }").arg(opacity));
    return w;
}

// A value that may be too long for a label: a read-only box as tall as the text wrapped to the
// value column, up to `maxLines` lines; the rest scrolls inside it. A label would lay out the whole
// text again whenever the sheet is laid out or painted. `shown` is `whole` as the sheet shows it.
TextBox *valueBox(const QString &shown, std::function<QString()> whole, int maxLines, bool monospaced,
    QWidget *parent, qsizetype limit = shownValueLimit)
{
    // QWIDGETSIZE_MAX is Qt's "no maximum", so the height is not bounded in pixels here;
    // setMostLines() below bounds it in lines of text instead.
    TextBox *value = textBox(shown, std::move(whole), QWIDGETSIZE_MAX, true, parent, limit);
    QPlainTextEdit *box = value->edit();
    if (!monospaced)
        box->setFont(parent->font());
    value->view()->setMostLines(maxLines);
    return value;
}

// For a text that already exists in full. The lambda keeps its own QString, as the caller's
// reference may be gone by the time the whole text is asked for; implicit sharing makes that copy
// cheap even for a long text.
TextBox *valueBox(const QString &shown, const QString &whole, int maxLines, bool monospaced, QWidget *parent,
    qsizetype limit = shownValueLimit)
{
    return valueBox(
        shown, std::function<QString()>([whole] { return whole; }), maxLines, monospaced, parent, limit);
}

QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *b = button(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 2px; }"));
    return b;
}

} // namespace

// The prompt is made in the initializer list because everything below reads from it: the subtitle,
// the details and the queue count. Widgets are children of the sheet and so are freed by Qt, while
// the prompt belongs to m_prompt.
WFConfirmationSheet::WFConfirmationSheet(WorkflowConfirmationCenter &center, ApprovalHost &host,
    const WFPendingConfirmation &confirmation, qsizetype queueCount, QWidget *parent)
    : QDialog(parent)
    , m_prompt(std::make_unique<WFConfirmationPrompt>(center, host, confirmation, queueCount))
    , m_clock(host.clock())
{
    markNotAnEdit(this); // an approval: its reason goes with the answer
    setWindowTitle(tr("Approve AI action"));
    setFixedWidth(520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(12);
    auto *hand = label(glyph(QStringLiteral("hand.raised.fill")), header,
        QStringLiteral("color: %1; font-size: 22px;").arg(orange));
    hand->setWordWrap(false);
    headerRow->addWidget(hand, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        label(tr("Approve this AI action?"), header, QStringLiteral("font-weight: 600; font-size: 15px;")));
    titles->addWidget(
        label(m_prompt->subtitle(), header, QStringLiteral("color: palette(placeholder-text);")));
    headerRow->addLayout(titles, 1);
    auto *countdown = new QVBoxLayout;
    countdown->setSpacing(0);
    m_count = label(QString(), header);
    m_count->setWordWrap(false);
    m_count->setAlignment(Qt::AlignRight);
    // A fixed-width font keeps the digits from shifting sideways as the countdown changes each
    // second.
    m_count->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_caption
        = label(QString(), header, QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
    m_caption->setWordWrap(false);
    m_caption->setAlignment(Qt::AlignRight);
    countdown->addWidget(m_count);
    countdown->addWidget(m_caption);
    headerRow->addLayout(countdown);
    column->addWidget(header);
    column->addWidget(divider(this));

    // Details.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must come before the connections and refresh() below: it creates m_reason, m_errorSlot and
    // m_errorLayout, which are null until then.
    QWidget *details = buildDetails();
    scroll->setWidget(details);
    scroll->setMaximumHeight(360);
    // Short details get exactly the height they ask for, long ones stop at 360 and scroll. A hint
    // of 200 gives a minimum of 200; a hint of 900 gives 360, equal to the maximum.
    scroll->setMinimumHeight(std::min(360, details->sizeHint().height()));
    column->addWidget(scroll);
    column->addWidget(divider(this));

    // Footer.
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(6);
    // The count includes the request on show, hence the subtraction: a count of 3 reads "2 more
    // waiting", and a count of 1 shows no label.
    if (m_prompt->queueCount() >= 2) {
        auto *more = label(QString::number(m_prompt->queueCount() - 1) + tr(" more waiting"), footer,
            QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        more->setWordWrap(false);
        row->addWidget(more);
    }
    auto *openRun = linkButton(tr("Open Run"), footer);
    row->addWidget(openRun);
    row->addStretch();
    auto *later = button(tr("Decide Later"), footer);
    m_addReason = linkButton(tr("Add Reason…"), footer);
    m_deny = button(tr("Deny"), footer);
    m_deny->setStyleSheet(
        QStringLiteral("QPushButton { padding: 3px 10px; } QPushButton:enabled { color: %1; }").arg(red));
    m_approve = button(tr("Approve"), footer);
    m_approve->setStyleSheet(
        QStringLiteral("QPushButton:enabled { background: palette(highlight); color: "
                       "palette(highlighted-text); padding: 4px 14px; border-radius: 5px; }"));
    row->addWidget(later);
    row->addWidget(m_addReason);
    row->addWidget(m_deny);
    row->addWidget(m_approve);
    column->addWidget(footer);

    // The prompt is the receiver, so Qt drops these connections when it is destroyed. That matters
    // at teardown: members go before QWidget's destructor deletes the child buttons, which
    // therefore outlive the prompt for a moment.
    WFConfirmationPrompt *prompt = m_prompt.get();
    connect(openRun, &QPushButton::clicked, prompt, &WFConfirmationPrompt::openRun);
    connect(later, &QPushButton::clicked, prompt, &WFConfirmationPrompt::decideLater);
    connect(m_addReason, &QPushButton::clicked, prompt, &WFConfirmationPrompt::addReason);
    connect(m_deny, &QPushButton::clicked, prompt, &WFConfirmationPrompt::deny);
    connect(m_approve, &QPushButton::clicked, prompt, &WFConfirmationPrompt::approve);
    connect(m_reason, &QLineEdit::textChanged, prompt, &WFConfirmationPrompt::setReason);
    // Return in the reason field is a denial, the same slot the Deny button calls. The text is
    // already with the prompt by then, since textChanged has passed on each edit.
    connect(m_reason, &QLineEdit::returnPressed, prompt, &WFConfirmationPrompt::deny);
    connect(prompt, &WFConfirmationPrompt::changed, this, &WFConfirmationSheet::refresh);

    // Both are called by hand once, so that the buttons and the countdown are right before the
    // first `changed` signal or the first tick a second later.
    refresh();
    refreshCountdown();
    ApprovalViewKit::everySecond(m_clock, this, m_tick, [this] { refreshCountdown(); });
    // First focus away from Approve: Space would press it.
    later->setFocus();
}

// Defined here and not in the header, where WFConfirmationPrompt is only declared: unique_ptr
// needs the complete type to delete it.
WFConfirmationSheet::~WFConfirmationSheet() = default;

// Builds the scrolling middle part and stores the widgets that refresh() changes later. What the
// confirmation lacks gets no row or panel at all, so the layout depends on the item. It is called
// once; a later change of the confirmation would not show in these rows.
QWidget *WFConfirmationSheet::buildDetails()
{
    const WFPendingConfirmation &c = m_prompt->confirmation();
    auto *details = new QWidget(this);
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(12);

    if (c.replanned) {
        QWidget *banner = panel(0.10, details);
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 10, 12, 10);
        auto *icon = label(glyph(QStringLiteral("arrow.triangle.2.circlepath")), banner,
            QStringLiteral("color: %1; font-size: 16px;").arg(orange));
        icon->setWordWrap(false);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(tr("The AI's plan changed"), banner, QStringLiteral("font-weight: 700;")));
        texts->addWidget(label(tr("It changed after you reviewed it, so your answer wasn't applied. Review "
                                  "this plan and decide again."),
            banner));
        row->addLayout(texts, 1);
        column->addWidget(banner);
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    int line = 0;
    // The name and the value go into the same grid row, and `line` moves on only after the second
    // one is placed. Optional rows can thus be skipped without leaving a gap.
    const auto addRow = [&](const QString &name, QWidget *value) {
        grid->addWidget(
            label(name, details, QStringLiteral("color: palette(placeholder-text);")), line, 0, Qt::AlignTop);
        grid->addWidget(value, line++, 1);
    };
    const auto valueLabel = [&](const QString &text, const QString &style = {}) {
        QLabel *l = label(text, details, style);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        return l;
    };
    // The summary falls back to the step's description, which the box below shows longer. In a box:
    // a label cannot break a label of the plan's that has no space, and would widen the sheet.
    constexpr qsizetype actionLimit = 200;
    // Two versions of the summary: the one formatted at once is limited to `actionLimit`
    // characters per text, while the full one is worked out when the box asks for it. The lambda
    // copies the confirmation, since it lives on after this method returns. The same limit goes to
    // the box, so that it knows how much it was given.
    addRow(tr("Action"),
        valueBox(
            c.actionSummary(actionLimit), [c] { return c.actionSummary(); }, 2, false, details, actionLimit));
    // Just the part that valueStart() returns is formatted for display, which keeps a very long
    // description from delaying the sheet; the complete text travels beside it unformatted.
    if (c.description)
        addRow(tr("Step asks for"),
            valueBox(CommandConfirmation::shownText(valueStart(*c.description)), *c.description, 4, false,
                details));
    // Confidence is a fraction: 0.59 is painted orange, while exactly 0.6 keeps the normal colour.
    // Without a value the row is left out.
    if (const auto confidence = m_prompt->confidence()) {
        addRow(tr("Match confidence"),
            valueLabel(Fmt::percent(*confidence),
                *confidence < 0.6 ? QStringLiteral("color: %1;").arg(orange) : QString()));
    }
    if (const auto expected = m_prompt->expectedResult())
        addRow(tr("Expected result"),
            valueBox(CommandConfirmation::shownText(valueStart(*expected)), *expected, 4, false, details));
    // A null value means there are no parameters to show. The lambda holds its own copy, because
    // `params` ends with this if statement.
    if (const JSONValue params = m_prompt->actionParams(); !params.isNull())
        addRow(tr("Parameters"),
            valueBox(
                CommandConfirmation::shownText(wfInline(valueStart(params))),
                [params] { return wfInline(params); }, 3, true, details));
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    if (!c.risks.isEmpty()) {
        QWidget *risks = panel(0.08, details);
        auto *list = new QVBoxLayout(risks);
        list->setContentsMargins(12, 10, 12, 10);
        list->setSpacing(4);
        list->addWidget(label(
            tr("Risks the AI flagged"), risks, QStringLiteral("color: %1; font-weight: 600;").arg(orange)));
        // A risk is the runner's text: on two lines at most, cut in the middle, so one without a
        // space or of a megabyte neither widens the sheet nor holds it up.
        for (const QString &risk : c.risks) {
            // One row per risk, with the mark aligned to the top so that it stays beside the first
            // line when the text takes two.
            auto *row = new QHBoxLayout;
            row->setSpacing(4);
            auto *mark = label(glyph(QStringLiteral("exclamationmark.triangle")), risks);
            mark->setWordWrap(false);
            row->addWidget(mark, 0, Qt::AlignTop);
            auto *text = new CommandLineLabel(2, risks);
            text->setCommand(risk);
            row->addWidget(text, 1);
            list->addLayout(row);
        }
        column->addWidget(risks);
    }

    if (!c.plan.isNull()) {
        auto *toggle = new QToolButton(details);
        toggle->setText(tr("Full plan"));
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setArrowType(Qt::RightArrow);
        // In the approvals' box: the plan holds the values approved, as long as the runner sent them.
        TextBox *block = textBox(
            CommandConfirmation::shownText(wfPrettyText(valueStart(c.plan))),
            [plan = c.plan] { return wfPrettyText(plan); }, 220, false, details);
        // Starts folded, matching the unchecked toggle and its right arrow. From then on the
        // toggled handler keeps the visibility and the arrow in step; a new way to open the block
        // should go through the toggle. The block is the connection's context, so the handler
        // cannot run after the block is deleted.
        block->setVisible(false);
        connect(toggle, &QToolButton::toggled, block, [toggle, block](bool on) {
            block->setVisible(on);
            toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        });
        column->addWidget(toggle);
        column->addWidget(block);
    }

    // Created hidden and revealed by refresh() once the prompt is denying. It must exist from the
    // start all the same, because the constructor connects its signals.
    m_reason = new QLineEdit(details);
    m_reason->setPlaceholderText(tr("Reason (optional)"));
    m_reason->setVisible(false);
    column->addWidget(m_reason);
    // An empty placeholder that stays in the column, so refresh() can put in and take out banners
    // without knowing where in the details they belong.
    m_errorSlot = new QWidget(details);
    m_errorLayout = new QVBoxLayout(m_errorSlot);
    m_errorLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_errorSlot);
    column->addStretch();
    return details;
}

// Brings the widgets in line with the prompt after each `changed` signal. It may run many times
// for the same state, so it must not repeat one-time effects such as taking the focus.
void WFConfirmationSheet::refresh()
{
    const bool busy = m_prompt->busy();
    const bool denying = m_prompt->denying();
    // Add Reason still being on screen marks the first refresh since denying began; it is hidden
    // just below. Later refreshes therefore leave the focus where the user put it. isVisible() is
    // also false while the dialog itself is not shown, so the call from the constructor does not
    // get in here.
    if (denying && !m_reason->isVisible() && m_addReason->isVisible()) {
        m_reason->setVisible(true);
        m_reason->setFocus();
    }
    m_addReason->setVisible(!denying);
    m_addReason->setEnabled(!busy);
    m_deny->setEnabled(!busy);
    // Approve has one condition more than Deny: the prompt must also report it armed. While an
    // answer is under way both are disabled, which in turn makes Escape do nothing.
    m_approve->setEnabled(!busy && m_prompt->approveArmed());
    // takeAt() hands over the layout item but does not delete the widget it holds, so both are
    // deleted here, the widget first because it is reached through the item. Without this, old
    // banners would pile up under each new error.
    while (QLayoutItem *item = m_errorLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (const auto &error = m_prompt->error()) {
        auto *banner = new ErrorBanner(QStringLiteral("Approvals/WFConfirmationSheet.cpp"), m_errorSlot);
        banner->setMessage(*error);
        m_errorLayout->addWidget(banner);
    }
}

// Rewrites the text, colour and caption from the prompt each time. It is kept apart from refresh()
// so that a tick does not rebuild the error banner or touch the buttons.
void WFConfirmationSheet::refreshCountdown()
{
    m_count->setText(m_prompt->countdownText());
    m_count->setStyleSheet(m_prompt->countdownUrgent()
            ? QStringLiteral("QLabel { color: %1; font-weight: 600; }").arg(red)
            : QStringLiteral("QLabel { color: palette(placeholder-text); font-weight: 600; }"));
    m_caption->setText(m_prompt->countdownCaption());
}

void WFConfirmationSheet::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed even when Deny is disabled. Passed on, it would reach QDialog, which
    // answers Escape with reject(), and so would close the sheet where a denial was meant.
    if (event->key() == Qt::Key_Escape) {
        if (m_deny->isEnabled())
            m_deny->click();
        return;
    }
    // QDialog would click the default button on these keys, and a push button in a dialog can
    // become the default by having the focus. QLineEdit also lets Return travel on to its parent
    // after returnPressed, so this stops that second arrival too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // never an approval; the reason field takes its own Return
    QDialog::keyPressEvent(event);
}

// The event is refused first, so Qt does not hide the window by itself; whether the sheet goes
// away is left to the prompt's close().
void WFConfirmationSheet::closeEvent(QCloseEvent *event)
{
    event->ignore();
    m_prompt->close();
}

// The base method is deliberately not called: it would hide the dialog and emit rejected() without
// asking the prompt. This takes the same route as closeEvent().
void WFConfirmationSheet::reject()
{
    // Esc reaches keyPressEvent; anything else that rejects is a close.
    m_prompt->close();
}

} // namespace Pelorin

#include "moc_WFConfirmationSheet.cpp"
