/*
 * Builds the desktop approval sheet once from a fixed copy of the request, then only updates the
 * parts that change. build() lays out the widgets, refresh() copies the prompt's and center's
 * state into them on each of their signals, and refreshCountdown() runs on a one-second tick.
 * Clicks and Esc end in the prompt's allow() or deny(), which decide whether an answer goes out.
 * The sheet does not close itself after an answer.
 */
#include "Approvals/DesktopConfirmationView.h"

#include "Approvals/ApprovalViewKit.h"
#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/DesktopConfirmationPrompt.h"
#include "Shared/OutsideText.h"
#include "Widgets/CommandConfirmation.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace ApprovalViewKit;

namespace {
const QString secondaryStyle = QStringLiteral("color: palette(placeholder-text);");
const QString captionStyle
    = QStringLiteral("color: palette(placeholder-text); font-size: 11px; font-weight: 600;");
} // namespace

// The order matters: build() reads the prompt, and refresh() writes to widgets that build()
// creates. m_tick is declared after m_prompt and so is destroyed before it, which matters because
// the tick's callback reads the prompt.
DesktopConfirmationView::DesktopConfirmationView(
    DesktopConfirmationCenter &center, const DesktopConfirmation &confirmation, Clock &clock, QWidget *parent)
    : QDialog(parent)
    , m_prompt(std::make_unique<DesktopConfirmationPrompt>(center, confirmation, clock))
    , m_clock(clock)
{
    setWindowTitle(tr("Desktop action"));
    build();
    connect(
        m_prompt.get(), &DesktopConfirmationPrompt::armedChanged, this, &DesktopConfirmationView::refresh);
    connect(m_prompt.get(), &DesktopConfirmationPrompt::busyChanged, this, &DesktopConfirmationView::refresh);
    // The prompt has no signal for its queued count, so the view listens to the center for it.
    connect(&center, &DesktopConfirmationCenter::pendingChanged, this, &DesktopConfirmationView::refresh);
    connect(&center, &DesktopConfirmationCenter::noticeChanged, this, &DesktopConfirmationView::refresh);
    connect(&center, &DesktopConfirmationCenter::lastErrorChanged, this, &DesktopConfirmationView::refresh);
    // The signals report changes only; this first call fills in the starting state, with Allow
    // still disabled because the prompt is not armed yet.
    refresh();
    refreshCountdown();
    ApprovalViewKit::everySecond(m_clock, this, m_tick, [this] { refreshCountdown(); });
}

// Defined here, where DesktopConfirmationPrompt is a complete type; the header only
// forward-declares it, and the unique_ptr needs the full type to delete it.
DesktopConfirmationView::~DesktopConfirmationView() = default;

void DesktopConfirmationView::build()
{
    const DesktopConfirmation &c = m_prompt->confirmation();
    setFixedWidth(480);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->setSizeConstraint(QLayout::SetDefaultConstraint);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(symbolTile(c.symbol(), 48, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = label(c.title(), this, QStringLiteral("font-weight: 600; font-size: 15px;"));
    titles->addWidget(title);
    const auto payload = c.payloadText();
    // For "type" and "clipboard" the detail line is left out once there is a payload, as the box
    // below already shows that text. Other actions may show both.
    const bool payloadShowsDetail = payload && (c.action == u"type" || c.action == u"clipboard");
    if (const auto detail = c.detail(); detail && !payloadShowsDetail) {
        // Four lines at most, cut in the middle with "…" rather than clipped: the command's end
        // stays in sight.
        auto *line = new CommandLineLabel(4, this);
        line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        line->setShown(*detail);
        titles->addWidget(line);
    }
    // Any source other than exactly "agent" gets the automation wording.
    titles->addWidget(label(c.source == u"agent"
            ? tr("The Pelorin agent paused its reply until you answer. Allow runs this tool once.")
            : tr("An automation is waiting for your answer before it touches the mouse, keyboard or screen."),
        this, secondaryStyle));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Payload.
    if (payload) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->addWidget(label(payload->label, this, captionStyle));
        row->addStretch();
        // Measured on the full payload, not on the start of it that the box displays, so the
        // reader learns the real size of a long text.
        auto *measure = label(DesktopConfirmationPrompt::measure(payload->text), this,
            QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        measure->setWordWrap(false);
        row->addWidget(measure);
        box->addLayout(row);
        // Two texts go in: the display text, shortened by valueStart() and with its whitespace
        // made visible, and the payload as it came. Swapping them would put the marker characters
        // into what is copied.
        box->addWidget(textBox(DesktopConfirmation::visibleWhitespace(valueStart(payload->text)),
            payload->text, 160, true, this));
        box->addWidget(label(tr("↵ marks a line break and ⇥ a tab."), this,
            QStringLiteral("color: palette(mid); font-size: 10px;")));
        column->addLayout(box);
    }

    // Macro steps.
    if (const QStringList steps = c.macroSteps(shownValueLimit); !steps.isEmpty()) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(label(tr("Macro steps"), this, captionStyle));
        QStringList lines;
        for (qsizetype i = 0; i < steps.size(); ++i)
            lines.append(QString::number(i + 1) + QStringLiteral(". ") + steps.at(i));
        // Copy All copies the steps the runner sent.
        const auto sent = [steps = c.params["steps"]] {
            return QString::fromUtf8(steps.serialize().value_or(QByteArray()));
        };
        box->addWidget(textBox(lines.join(u'\n'), sent, 140, true, this));
        column->addLayout(box);
    }

    // Set apart in orange because the Return key turns typed text into something that takes effect
    // at once.
    if (c.pressesEnter()) {
        column->addWidget(label(glyph(QStringLiteral("return")) + u' '
                + tr("Then presses Return, which submits or runs what was typed."),
            this, QStringLiteral("color: %1; font-weight: 500;").arg(orange)));
    }

    // Rule.
    auto *rule = new QVBoxLayout;
    rule->setSpacing(6);
    auto *ruleLine = new QLabel(this);
    ruleLine->setTextFormat(Qt::RichText);
    // This label is rich text, so the rule name is escaped last: a name such as "<b>x</b>" appears
    // literally instead of being read as markup.
    ruleLine->setText(glyph(QStringLiteral("shield.lefthalf.filled"))
        // Rich text knows no placeholder-text role (it would draw black): the colour itself.
        + QStringLiteral(" <span style=\"color: %1\">").arg(palette().color(QPalette::PlaceholderText).name())
        + tr("Rule: ") + QStringLiteral("</span>")
        + OutsideText::sentence(QStringLiteral("%1"), c.ruleName).text().toHtmlEscaped());
    ruleLine->setWordWrap(true);
    rule->addWidget(ruleLine);
    if (!c.reason.isEmpty())
        rule->addWidget(label(c.reason.shown(), this, secondaryStyle));
    // Without parameters both m_paramsToggle and m_params stay null, which refresh() relies on.
    if (m_prompt->hasParams()) {
        m_paramsToggle = new QToolButton(this);
        m_paramsToggle->setText(tr("Parameters"));
        m_paramsToggle->setCheckable(true);
        m_paramsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_paramsToggle->setAutoRaise(true);
        // The box displays only the start of the parameters, while the lambda asks the prompt for
        // all of them at the time of the call.
        m_params = textBox(
            CommandConfirmation::shownText(DesktopConfirmationPrompt::paramsText(valueStart(c.params))),
            [this] { return m_prompt->paramsText(); }, 140, false, this);
        rule->addWidget(m_paramsToggle);
        rule->addWidget(m_params);
        // This forms a loop: toggled, setShowParams(), showParamsChanged, refresh(), setChecked().
        // It ends because both setters signal only a real change.
        connect(
            m_paramsToggle, &QToolButton::toggled, m_prompt.get(), &DesktopConfirmationPrompt::setShowParams);
        connect(m_prompt.get(), &DesktopConfirmationPrompt::showParamsChanged, this,
            &DesktopConfirmationView::refresh);
    }
    column->addLayout(rule);

    // Both labels start empty; refresh() sets their text and hides them while the center has
    // nothing to report.
    m_notice = label(QString(), this, QStringLiteral("color: %1;").arg(orange));
    m_error = label(QString(), this, QStringLiteral("color: %1;").arg(red));
    column->addWidget(m_notice);
    column->addWidget(m_error);

    // Actions.
    m_actions = new QWidget(this);
    // Both buttons sit in this one container, so refresh() can disable them together while an
    // answer is in flight.
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_ring = new QProgressBar(m_actions);
    // Matches the prompt's countdownTotal of 120 s; one step is one second.
    m_ring->setRange(0, 120);
    m_ring->setTextVisible(false);
    m_ring->setFixedSize(22, 6);
    m_countdown = label(QString(), m_actions);
    m_countdown->setWordWrap(false);
    m_waiting
        = label(QString(), m_actions, QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
    // Reserves the width of a full countdown text plus 4 pixels, so the row does not shift as the
    // digits change.
    m_countdown->setMinimumWidth(
        m_countdown->fontMetrics().horizontalAdvance(tr("Denied automatically in 0:00")) + 4);
    m_spinner = label(QStringLiteral("⟳"), m_actions);
    m_deny = button(tr("Deny"), m_actions);
    m_allow = button(tr("Allow"), m_actions);
    // Styles the enabled state only, so Allow gets its highlight colour when it is armed and not
    // before.
    m_allow->setStyleSheet(
        QStringLiteral("QPushButton:enabled { background: palette(highlight); color: "
                       "palette(highlighted-text); padding: 4px 14px; border-radius: 5px; }"));
    row->addWidget(m_ring);
    row->addWidget(m_countdown);
    row->addWidget(m_waiting);
    row->addStretch();
    row->addWidget(m_spinner);
    row->addWidget(m_deny);
    row->addWidget(m_allow);
    column->addWidget(m_actions);
    // Connected to the prompt rather than the center, so its checks run on every click.
    connect(m_deny, &QPushButton::clicked, m_prompt.get(), &DesktopConfirmationPrompt::deny);
    connect(m_allow, &QPushButton::clicked, m_prompt.get(), &DesktopConfirmationPrompt::allow);

    adjustSize();
    // First focus away from Allow: Space would press it.
    m_deny->setFocus();
}

void DesktopConfirmationView::refresh()
{
    const DesktopConfirmationCenter &center = m_prompt->center();
    const bool busy = m_prompt->busy();
    // Separate from Allow's own flag below: Qt keeps an explicitly disabled child disabled when
    // its parent is enabled again, so an unarmed Allow stays off after a busy spell.
    m_actions->setEnabled(!busy);
    m_allow->setEnabled(m_prompt->armed());
    m_spinner->setVisible(busy);
    const qsizetype queued = m_prompt->queued();
    // The text is set even at 0, but the label is hidden then.
    m_waiting->setVisible(queued >= 1);
    m_waiting->setText(QStringLiteral("· ") + QString::number(queued) + tr(" more waiting"));
    m_notice->setVisible(center.notice().has_value());
    // The notice may name the runner's action: it goes in isolated, after our glyph.
    m_notice->setText(OutsideText::sentence(QStringLiteral("%1 %2"),
        OutsideText::Ours { glyph(QStringLiteral("clock.badge.exclamationmark")) },
        center.notice().value_or(ShownText())));
    m_error->setVisible(center.lastError().has_value());
    m_error->setText(OutsideText::sentence(QStringLiteral("%1 %2"),
        OutsideText::Ours { glyph(QStringLiteral("exclamationmark.triangle.fill")) },
        center.lastError().value_or(ShownText())));
    if (m_paramsToggle) {
        const bool show = m_prompt->showParams();
        m_paramsToggle->setChecked(show);
        m_paramsToggle->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
        m_params->setVisible(show);
    }
}

void DesktopConfirmationView::refreshCountdown()
{
    const double remaining = m_prompt->remaining();
    // Rounded as in countdownText(), so bar and text agree. The urgent test uses the unrounded
    // value: at 19.6 s the text reads 0:20 and is already red.
    m_ring->setValue(int(std::round(remaining)));
    m_countdown->setText(m_prompt->countdownText());
    m_countdown->setStyleSheet(m_prompt->countdownUrgent()
            ? QStringLiteral("QLabel { color: %1; }").arg(red)
            : QStringLiteral("QLabel { color: palette(placeholder-text); }"));
}

void DesktopConfirmationView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // click() takes the same path as the mouse. While busy the container is disabled, and Esc
        // is swallowed without effect.
        if (m_deny->isEnabled() && m_actions->isEnabled())
            m_deny->click();
        return;
    }
    // Passed on, QDialog could press a default or auto-default button with this key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // never an answer
    QDialog::keyPressEvent(event);
}

void DesktopConfirmationView::closeEvent(QCloseEvent *event)
{
    // Closing the window is not an answer, so the request would go on waiting with no sheet to
    // show it.
    event->ignore();
}

} // namespace Pelorin

#include "moc_DesktopConfirmationView.cpp"
