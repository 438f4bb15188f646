/*
 * Shows a tool result as a header that folds and unfolds a body, with an Open row when the result
 * names a target. The constructor makes the widgets, fill() writes the header from m_message, and
 * setExpanded() switches the fold state, calling buildBody() the first time the card opens. A
 * click on the header goes through setExpanded() and then reports the new state through m_actions;
 * a direct call of setExpanded() reports nothing. The message stays the same for the card's life,
 * so another message takes another card.
 */
#include "RunnerAgent/RunnerToolCard.h"

#include "RunnerAgent/RunnerChatText.h"
#include "Shared/LocalTools.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {
// What the tool card shows of a result that is longer: its start, as it came.
constexpr qsizetype resultShownLimit = 100'000;
constexpr qsizetype resultShownLines = 2'000;
} // namespace

RunnerCardHeader::RunnerCardHeader(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A button asks at least its size hint, which holds the whole tool name.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The card puts the row layout on the header after constructing it; until then the base class
// answers.
QSize RunnerCardHeader::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize RunnerCardHeader::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

// QAbstractButton leaves painting to its subclass. The labels in the row draw themselves, so only
// the focus frame remains to be drawn.
void RunnerCardHeader::paintEvent(QPaintEvent *)
{
    if (hasFocus()) {
        QPainter p(this);
        p.setPen(QPen(Theme::withAlpha(Theme::accent(), 0.6), 1));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

RunnerToolCard::RunnerToolCard(
    const RunnerAgentMessage &message, bool expanded, RunnerRowActions actions, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_actions(std::move(actions))
{
    setMaximumWidth(640);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new RunnerCardHeader(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    m_symbol = new QLabel;
    m_symbol->setFixedSize(14, 14);
    row->addWidget(m_symbol);
    // Ends in "…" where the card is narrow: a long name widened the transcript.
    m_name = new ElidedLabel;
    m_name->setTextFormat(Qt::PlainText);
    QFont mono = Theme::callout(font(), true);
    mono.setWeight(QFont::Medium);
    m_name->setFont(mono);
    row->addWidget(m_name);
    m_subtitle = RunnerRows::caption(ShownText());
    m_subtitle->setMinimumWidth(20);
    // Ignored takes the caption's own width out of the reckoning, so a long error cannot widen the
    // card. The stretch factor gives it what the symbol, name and chevron leave, and the minimum
    // holds it at 20 pixels.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_subtitle, 1);
    m_chevron = new QLabel;
    m_chevron->setFixedSize(12, 12);
    row->addWidget(m_chevron);
    column->addWidget(m_header);

    // The body is built on first opening: a transcript holds many cards, few are opened.
    m_body = new QWidget(this);
    m_body->hide();
    column->addWidget(m_body);

    // Whether the card has an Open row is settled here once; fill() only writes the button's title
    // and icon.
    if (RunnerChat::openTarget(message)) {
        column->addWidget(separatorLine());
        m_open = RunnerRows::linkButton(QString());
        m_open->setFont(Theme::callout(font()));
        auto *openRow = new QHBoxLayout;
        openRow->setContentsMargins(10, 6, 10, 6);
        openRow->addWidget(m_open);
        openRow->addStretch();
        column->addLayout(openRow);
        connect(m_open, &QPushButton::clicked, this, [this] {
            if (m_actions.open && m_openItem)
                m_actions.open(*m_openItem);
        });
    }
    // Comes after the Open button is made, since fill() skips the button while m_open is null.
    fill();
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        // Switching comes first, so m_expanded is already the new state when it is reported.
        setExpanded(!m_expanded);
        if (m_actions.expandedChanged)
            m_actions.expandedChanged(m_message.id, m_expanded);
    });
    // setExpanded() returns early when the state is unchanged. Starting from the opposite state
    // makes it run in full, so a card made folded still gets its chevron.
    m_expanded = !expanded;
    setExpanded(expanded);
}

void RunnerToolCard::fill()
{
    const RunnerChat::ToolCardHeader head = RunnerChat::toolCardHeader(m_message);
    m_error = head.error.has_value();
    m_header->setAccessibleName(head.name.row());
    m_symbol->setPixmap(Icons::pixmap(m_error ? u"xmark.octagon.fill"_s : u"checkmark.circle.fill"_s, 14,
        Theme::color(m_error ? NamedColor::Red : NamedColor::Green), m_symbol->devicePixelRatioF()));
    m_name->setText(head.name.row());
    // One line: the header keeps its height whatever the error says.
    m_subtitle->setText(m_error ? head.error->shown(OutsideText::shownLimit, 1) : u"Completed"_s);
    m_subtitle->setToolTip(m_error ? head.error->toolTip() : u"Completed"_s);
    m_openItem = RunnerChat::openTarget(m_message);
    if (m_open && m_openItem) {
        m_open->setText(u"Open "_s + SidebarItems::title(*m_openItem));
        m_open->setIcon(Icons::get(SidebarItems::symbol(*m_openItem), palette().color(QPalette::Link)));
    }
}

// Runs at most once per card: setExpanded() calls it only while m_copy is null, and m_copy is set
// here.
void RunnerToolCard::buildBody()
{
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(separatorLine());
    // A plain text view of the result's start: a result of megabytes is neither indented nor laid out
    // whole; Copy Result takes it all.
    const Outside &content = m_message.content;
    // The size is tested before indenting, so a result of 100,001 characters is shown unindented.
    // One of 90,000 is indented and may grow past the limit by that, which is why the limits are
    // applied again to the text handed to the view.
    const Outside shown = content.wire().size() > resultShownLimit
        ? content
        : Outside(LocalTools::prettyJSON(content.wire()));
    auto *result = new QPlainTextEdit(shown.shown(resultShownLimit, resultShownLines), m_body);
    result->setReadOnly(true);
    result->setFrameShape(QFrame::NoFrame);
    result->setFont(Theme::callout(font(), true));
    result->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    result->viewport()->setAutoFillBackground(false);
    result->document()->setDocumentMargin(10);
    // The height fits the text up to 260 pixels, and the view scrolls beyond that. With a line
    // spacing of 16, 3 lines give 48 + 20 + 4 = 72, while 40 lines would give 664 and are held at
    // 260. An empty document still counts one block, so the view never falls below one line.
    const int lines = std::min(40, result->document()->blockCount());
    result->setFixedHeight(std::min(260,
        int(lines * result->fontMetrics().lineSpacing() + 2 * result->document()->documentMargin() + 4)));
    body->addWidget(result);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(10, 0, 10, 8);
    m_copy = RunnerRows::linkButton(u"Copy Result"_s);
    // The handler holds the message's content itself, neither cut nor indented, so the copy can be
    // longer than what the view shows.
    connect(m_copy, &QPushButton::clicked, this,
        [content = m_message.content] { RunnerRows::copy(content.wire()); });
    controls->addWidget(m_copy);
    controls->addStretch();
    body->addLayout(controls);
}

void RunnerToolCard::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    if (expanded && !m_copy)
        buildBody();
    m_body->setVisible(expanded);
    const QPixmap chevron
        = Icons::pixmap(u"chevron.right"_s, 12, Theme::secondaryLabel(), devicePixelRatioF());
    // The symbol points right; a quarter turn clockwise makes it point down for an open card.
    m_chevron->setPixmap(expanded ? chevron.transformed(QTransform().rotate(90)) : chevron);
    // The body's height has come or gone, so the layouts above must ask for the card's size again.
    updateGeometry();
}

// The caption as shown: for an error this is the one line fill() cut from it, not the whole error.
QString RunnerToolCard::subtitle() const
{
    return m_subtitle->text();
}

void RunnerToolCard::paintEvent(QPaintEvent *)
{
    // The hairline border as the ring between two fills: stroking a half-pixel pen around a rounded
    // path costs several times the fills, on every paint of every card in view.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF outer = QRectF(rect());
    p.setBrush(Theme::withAlpha(Theme::separator(), 0.7));
    p.drawRoundedRect(outer, 10.25, 10.25);
    p.setBrush(Theme::secondaryBackground());
    // The inset of 0.5 leaves a ring half a pixel wide. The inner radius is smaller by the same
    // 0.5, 9.75 against 10.25, so the ring keeps its width around the corners.
    p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 9.75, 9.75);
}

} // namespace Pelorin
