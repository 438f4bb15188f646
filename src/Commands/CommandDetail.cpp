/*
 * Shows one command and its runs as a scrolling page of cards. The page isn't updated piece by
 * piece: new content, a click on a run's header and a change of colour scheme each end in
 * rebuild(), which makes the widgets anew from the stored command, runs, error and open run, and
 * replaces the old page. Pointers to buttons on the page, such as m_copy, m_enabled and m_edit,
 * therefore hold only until the next rebuild. The page changes nothing in the command itself; it
 * passes clicks on the switch and on Edit to onToggle and onEdit.
 */
#include "Commands/CommandDetail.h"

#include "Commands/CommandDetailText.h"
#include "Panes/PaneStyle.h"
#include "Shared/Clock.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/InfoRow.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Pelorin {

using namespace PaneStyle;

namespace {

constexpr int detailMaxWidth = 900;

// Needs a base font sized in points: for one sized in pixels pointSizeF() is -1 and the scaling
// fails. 13 pt at 0.85 gives 11.05 pt. The weight replaces that of the base, so a bold base comes
// out normal unless the caller asks otherwise.
QFont detailScaled(const QFont &base, double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// The row has no parent yet; the layout or widget it is added to takes it over, with the widgets
// in it.
QHBoxLayout *detailRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Installs the column on `owner`, which must not have a layout already.
QVBoxLayout *detailColumn(QWidget *owner, int spacing)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Runner text, as it came, in a colour of the scheme in effect when built.
QLabel *detailText(const ShownText &text, const QFont &font, const QColor &color, bool selectable = false)
{
    QLabel *label = plainLabel(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Changes the label it is given and returns it, so calls can be nested. Only plain text is
// rewritten, as break points put into rich text could land inside a tag.
QLabel *detailWrapped(QLabel *label)
{
    // A description from the runner shows its beginning and wraps where it has no space.
    if (label->textFormat() == Qt::PlainText)
        label->setText(OutsideText::shownWrapped(label->text()));
    label->setWordWrap(true);
    // An explicit minimum replaces the one the label works out from its text, so a row can squeeze
    // the label down to 40 px instead of growing wider than the pane.
    label->setMinimumWidth(40);
    return label;
}

// Our own text with the tool's name in code style.
QLabel *detailCodeNote(const QString &before, const QString &code, const QString &after, const QFont &font)
{
    // Each piece is escaped before the tags go in, so a "<" or "&" in it shows as itself and only
    // our <code> works as markup.
    auto *label = new QLabel(
        before.toHtmlEscaped() + u"<code>" + code.toHtmlEscaped() + u"</code>" + after.toHtmlEscaped());
    label->setTextFormat(Qt::RichText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// An instruction, or a run's values, passes, error or result. Long texts go into a scrolling text view of at
// most 20 lines: a word-wrapped label lays out the whole text at once, and an agent's output can be
// megabytes.
QWidget *detailBlock(const ShownText &text, const QFont &font, const QColor &color)
{
    constexpr qsizetype labelLimit = 20'000;
    constexpr int shownLines = 20;
    // A text of exactly 20 000 characters is still a label; one more makes it a view.
    if (text.text().size() <= labelLimit)
        return detailWrapped(detailText(text, font, color, true));
    auto *view = new QPlainTextEdit;
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(font);
    setShownText(view, text);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Text, color);
    // A transparent base lets the card show through, so the view looks like the label it stands in
    // for.
    palette.setColor(QPalette::Base, Qt::transparent);
    view->setPalette(palette);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view scrolls inside itself, so its height is set by hand: with a line spacing of 16 px
    // and a document margin of 4 px it is 20 × 16 + 8 = 328 px.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->setFixedHeight(
        shownLines * QFontMetrics(font).lineSpacing() + int(view->document()->documentMargin() * 2));
    return view;
}

// An outside text as a block: at most its first 100 000 characters and 2 000 lines, so a megabyte
// of output is never laid out whole; Copy takes the whole text. A run's values and result, which we
// lay out as JSON ourselves, show `whole` in the scrolling view.
QWidget *detailBlock(const Outside &text, const QFont &font, const QColor &color, bool whole = false)
{
    // A text of n characters has at most n + 1 lines (two line breaks alone make three), so with
    // `whole` neither limit cuts anything off.
    const qsizetype size = text.wire().size();
    return detailBlock(whole ? text.shown(size, size + 1) : text.shown(100'000, 2'000), font, color);
}

QWidget *detailWrap(QLayout *layout)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

// An execution's header: the whole row takes the click, drawn without a bezel.
class CommandExecutionHeader : public QAbstractButton
{
public:
    explicit CommandExecutionHeader(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        makePlainPointerButton(this);
    }
    // The row inside decides the button's size; before executionBlock() has set the layout there
    // is no size to give.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // QAbstractButton leaves painting to its subclasses, so an override is required. It stays
    // empty because the labels in the row paint themselves.
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

CommandDetail::CommandDetail(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_scroll(new QScrollArea)
{
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the text width the same when an opened run makes the page
    // longer.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Text colours and the chevron's pixmap are fixed when built, so a new scheme needs new
    // widgets. Before the first setContent() there is no command to build from.
    connect(&Theme::instance(), &Theme::schemeChanged, this, [this] {
        if (m_hasContent)
            rebuild();
    });
}

// Equal content returns early, which keeps text selections and the scroll position inside long
// blocks, as a rebuild would lose both. The open run isn't reset here, so it stays open when a
// refresh brings a new list that still has its id.
void CommandDetail::setContent(const RunnerCommand &command, const QList<CommandExecution> &executions,
    const std::optional<ShownText> &executionsError)
{
    if (m_hasContent && command == m_command && executions == m_executions
        && executionsError == m_executionsError)
        return;
    m_command = command;
    m_executions = executions;
    m_executionsError = executionsError;
    m_hasContent = true;
    rebuild();
}

// m_expanded is matched against a run's id as a single value, so opening one run closes the one
// opened before.
void CommandDetail::toggle(const QString &executionId)
{
    m_expanded = CommandDetailText::toggled(m_expanded, executionId);
    rebuild();
}

// Finds the headers by the property that executionBlock() sets; the Copy, Enabled and Edit buttons
// are QAbstractButtons too but lack it. The list is empty before the first rebuild, and its
// pointers are good only until the next one.
QList<QAbstractButton *> CommandDetail::executionHeaders() const
{
    QList<QAbstractButton *> headers;
    if (QWidget *content = m_scroll->widget())
        for (QAbstractButton *button : content->findChildren<QAbstractButton *>())
            if (button->property("executionId").isValid())
                headers.append(button);
    return headers;
}

void CommandDetail::rebuild()
{
    // Read before setWidget() below, which deletes the old page and sets the scroll bar back to 0.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *column = new QWidget;
    column->setMaximumWidth(detailMaxWidth);
    auto *sections = detailColumn(column, 16);
    outer->addWidget(column, 1);
    // Takes the width a pane has beyond the column's 900 px, so the cards stay at the left.
    outer->addStretch(0);

    sections->addWidget(header());
    if (!m_command.description.isEmpty())
        sections->addWidget(
            detailWrapped(detailText(m_command.description.shown(), font(), Theme::secondaryLabel(), true)));

    QWidget *instruction
        = detailBlock(m_command.instruction, Theme::callout(font(), true), Theme::primaryLabel());
    m_copy = new QPushButton(tr("Copy"));
    m_copy->setFont(detailScaled(font(), 0.85));
    // Reads m_command at the time of the click. That is still the command on show, since
    // setContent() rebuilds the page whenever it stores another one.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(m_command.instruction.wire());
    });
    sections->addWidget(new SectionCard(ShownText::ours(tr("Instruction")), instruction, m_copy));
    if (!m_command.parameters.isEmpty())
        sections->addWidget(parametersCard());
    // Tests whether a limit is set, not its value: a limit of 0 would still get a card.
    if (m_command.maxIterations)
        sections->addWidget(loopCard());
    sections->addWidget(executionsCard());
    sections->addStretch(1);

    // The page is complete, layout included, before the scroll area takes it over.
    m_scroll->setWidget(content);
    // The bar clamps the value to its new range, so a page that got shorter ends up at its bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *CommandDetail::header()
{
    // At 1.4 times the font size a long run without spaces takes more room, so the name is broken
    // at half the usual run length.
    auto *name = detailText(m_command.name.wrapped(OutsideText::shownLimit, OutsideText::shownLines,
                                OutsideText::unbrokenRun / 2),
        detailScaled(font(), 1.4, QFont::DemiBold), Theme::primaryLabel());
    name->setWordWrap(true);
    // The slug and capsules wrap, so a narrow detail pane is not pushed wider than its view.
    auto *marks = new FlowLayout(nullptr, Flow::Style { .spacing = 6 });
    // The slash is put on before the text is wrapped, so both count as one text: a slug of
    // "deploy" shows as "/deploy".
    marks->addWidget(detailWrapped(detailText(Outside(u'/' + m_command.slug.wire()).wrapped(),
        Theme::callout(font(), true), Theme::secondaryLabel(), true)));
    marks->addWidget(makeTagCapsule(
        Outside(RunnerCommand::categoryLabel(m_command.category)), [] { return Theme::accent(); }));
    const auto secondary = [] { return Theme::color(NamedColor::Secondary); };
    if (m_command.builtin)
        marks->addWidget(makeTagCapsule(ShownText::ours(tr("Built-in")), secondary));
    // Tags come from outside as well, so each is held to a single line to keep its capsule's
    // shape.
    for (const Outside &tag : std::as_const(m_command.tags))
        marks->addWidget(makeTagCapsule(tag.shown(OutsideText::shownLimit, 1), secondary));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(name);
    titles->addLayout(marks);

    m_enabled = new QCheckBox(tr("Enabled"));
    m_enabled->setChecked(m_command.enabled);
    m_enabled->setToolTip(tr("Disabled commands can't be executed by agents"));
    // Qt has already flipped the box when clicked arrives. clicked, unlike toggled, doesn't fire
    // for setChecked(), so putting the box back doesn't ask a second time. For an enabled command
    // the box goes off, on again, and turns off for good only when setContent() brings the changed
    // command.
    connect(m_enabled, &QCheckBox::clicked, this, [this] {
        // The switch shows what the page hands in; the flip is only asked for.
        m_enabled->setChecked(m_command.enabled);
        if (onToggle)
            onToggle();
    });
    m_edit = new QPushButton(tr("Edit…"));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (onEdit)
            onEdit();
    });
    auto *row = detailRow(12);
    row->addLayout(titles, 1);
    row->addWidget(m_enabled, 0, Qt::AlignTop);
    row->addWidget(m_edit, 0, Qt::AlignTop);
    return detailWrap(row);
}

QWidget *CommandDetail::parametersCard()
{
    auto *rows = new QWidget;
    auto *column = detailColumn(rows, 8);
    const QFont callout = Theme::callout(font());
    const QFont mono = Theme::callout(font(), true);
    const QFont caption = detailScaled(font(), 0.85);
    for (const RunnerCommand::Parameter &p : std::as_const(m_command.parameters)) {
        auto *row = detailRow(8);
        // Shows the name the way a placeholder is written: "branch" becomes "{{branch}}".
        row->addWidget(detailWrapped(detailText(OutsideText::sentence(QStringLiteral("{{%1}}"), p.name), mono,
                           Theme::primaryLabel())),
            0, Qt::AlignTop);
        row->addWidget(detailWrapped(detailText(Outside(p.type).wrapped(), caption, Theme::secondaryLabel())),
            0, Qt::AlignTop);
        if (p.required)
            row->addWidget(makeTagCapsule(ShownText::ours(tr("Required")),
                               [] { return Theme::color(NamedColor::Orange); }),
                0, Qt::AlignTop);
        // Added even when the description is empty, because its stretch is what pushes the default
        // value to the right edge.
        row->addWidget(detailWrapped(detailText(p.description.shown(), callout, Theme::secondaryLabel())), 1,
            Qt::AlignTop);
        if (!p.defaultValue.isEmpty())
            row->addWidget(detailWrapped(detailText(OutsideText::sentence(tr("default %1"), p.defaultValue),
                               Theme::callout(caption, true), Theme::tertiaryLabel())),
                0, Qt::AlignTop);
        column->addLayout(row);
    }
    return new SectionCard(ShownText::ours(tr("Parameters")), rows);
}

// Reads maxIterations without a check, so it may be called only when a limit is set, as rebuild()
// does.
QWidget *CommandDetail::loopCard()
{
    auto *rows = new QWidget;
    auto *column = detailColumn(rows, 6);
    column->addWidget(
        new InfoRow(tr("Max iterations"), ShownText::ours(QString::number(*m_command.maxIterations))));
    column->addWidget(new InfoRow(tr("Stops when"),
        m_command.completionCondition ? m_command.completionCondition->shown()
                                      : ShownText::ours(QStringLiteral("—"))));
    return new SectionCard(ShownText::ours(tr("Loop")), rows);
}

QWidget *CommandDetail::executionsCard()
{
    auto *content = new QWidget;
    auto *column = detailColumn(content, 6);
    // An error doesn't hide runs that are already known: the red line then stands above them. The
    // "Not run yet" note needs both no error and an empty list.
    if (m_executionsError) {
        // Not known to be none: the list couldn't be read.
        QLabel *failure = detailWrapped(
            detailText(OutsideText::sentence(tr("Couldn't load the executions: %1"), *m_executionsError),
                Theme::callout(font()), Theme::color(NamedColor::Red)));
        column->addWidget(failure);
    } else if (m_executions.isEmpty()) {
        column->addWidget(detailCodeNote(tr("Not run yet. Agents run commands with the "),
            QStringLiteral("execute_command"), tr(" MCP tool."), Theme::callout(font())));
    }
    // Read once, so that the durations in one build are all measured against the same moment.
    const QDateTime now = m_clock.now();
    const QString lastId = m_executions.isEmpty() ? QString() : m_executions.last().id.key();
    for (const CommandExecution &execution : std::as_const(m_executions)) {
        column->addWidget(executionBlock(execution, now));
        // Lines go between runs and not below the last, so three runs get two lines. The last run
        // is told by its id, which takes the ids to be distinct.
        if (execution.id.key() != lastId) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            QPalette palette = line->palette();
            // A plain QFrame line is drawn in the WindowText colour.
            palette.setColor(QPalette::WindowText, Theme::separator());
            line->setPalette(palette);
            column->addWidget(line);
        }
    }
    // After a failed load with nothing to show, the title leaves the count out, since a count of 0
    // would claim there were no runs.
    const ShownText title = ShownText::ours(m_executionsError && m_executions.isEmpty()
            ? tr("Executions")
            : CommandDetailText::executionsTitle(m_executions.size()));
    return new SectionCard(title, content);
}

QWidget *CommandDetail::executionBlock(const CommandExecution &execution, const QDateTime &now)
{
    const bool open = m_expanded == execution.id.key();
    auto *button = new CommandExecutionHeader;
    button->setProperty("executionId", execution.id.key());
    // The button has no text of its own, so a screen reader needs a name for it.
    button->setAccessibleName(statusTitle(execution.status));
    auto *row = detailRow(10);
    row->addWidget(makeStatusBadge(execution.status));
    auto *started
        = detailText(ShownText::ours(CommandDetailText::start(execution)), font(), Theme::primaryLabel());
    useTabularDigits(started);
    row->addWidget(started);
    const QFont caption = detailScaled(font(), 0.85);
    row->addWidget(
        detailText(ShownText::ours(CommandDetailText::passes(execution)), caption, Theme::secondaryLabel()));
    row->addStretch(1);
    auto *duration = detailText(
        ShownText::ours(CommandDetailText::duration(execution, now)), caption, Theme::secondaryLabel());
    useTabularDigits(duration);
    row->addWidget(duration);
    auto *chevron = new QLabel;
    const int size = QFontMetrics(caption).height();
    QPixmap arrow
        = Icons::pixmap(QStringLiteral("chevron.right"), size, Theme::secondaryLabel(), devicePixelRatioF());
    // A quarter turn clockwise makes the right-pointing arrow point down for the open run.
    if (open)
        arrow = arrow.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    chevron->setPixmap(arrow);
    row->addWidget(chevron);
    button->setLayout(row);
    // Lets clicks on the badge, texts and arrow fall through to the button. It has to come after
    // setLayout(), which is what makes them the button's children; earlier, findChildren() would
    // find none.
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A copy, because `execution` refers into m_executions, and setContent() may replace that list
    // before the queued click arrives.
    const QString id = execution.id.key();
    // Queued: the rebuild replaces the header that is still delivering its click.
    connect(
        button, &QAbstractButton::clicked, this, [this, id] { toggle(id); }, Qt::QueuedConnection);

    auto *block = new QWidget;
    auto *column = detailColumn(block, 6);
    column->addWidget(button);
    // Details are built for the open run only, so the long outputs of closed runs cost no layout
    // time.
    if (open)
        column->addWidget(executionDetails(execution));
    return block;
}

// Stacks what the run has, in this order: its values, one row for each pass, the error, the
// result. A part that is absent adds nothing, so the column may stay empty.
QWidget *CommandDetail::executionDetails(const CommandExecution &execution)
{
    auto *details = new QWidget;
    auto *column = detailColumn(details, 6);
    column->setContentsMargins(6, 0, 0, 0);
    const QFont caption = detailScaled(font(), 0.85);
    const QFont captionMono = Theme::callout(caption, true);
    if (const auto values = CommandDetailText::parameters(execution.parameters))
        column->addWidget(detailBlock(Outside(*values), captionMono, Theme::primaryLabel(), true));
    for (const CommandExecution::Iteration &pass : execution.log) {
        auto *row = detailRow(6);
        // A green tick marks a pass whose condition was met; any other pass gets the grey arrows.
        row->addWidget(pass.conditionMet
                ? symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green, 14)
                : symbolLabel(QStringLiteral("arrow.triangle.2.circlepath"), NamedColor::Secondary, 14),
            0, Qt::AlignTop);
        auto *number = detailText(
            ShownText::ours(QStringLiteral("#%1").arg(pass.iteration)), caption, Theme::secondaryLabel());
        useTabularDigits(number);
        row->addWidget(number, 0, Qt::AlignTop);
        // The stretch gives the text the rest of the row, beside the symbol and a number such as
        // "#3".
        row->addWidget(detailBlock(pass.result, caption, Theme::primaryLabel()), 1, Qt::AlignTop);
        column->addLayout(row);
    }
    if (execution.error)
        column->addWidget(detailBlock(*execution.error, caption, Theme::color(NamedColor::Red)));
    if (const auto result = CommandDetailText::result(execution.result))
        column->addWidget(detailBlock(Outside(*result), captionMono, Theme::primaryLabel(), true));
    return details;
}

} // namespace Pelorin

#include "moc_CommandDetail.cpp"
