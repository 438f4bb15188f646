#include "Widgets/CommandConfirmation.h"

#include "Shared/OutsideText.h"
#include "Widgets/ApprovedTextBox.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace Pelorin {

namespace {

constexpr int commandMostLines = 12;

} // namespace

ApprovedTextView::ApprovedTextView(int mostLines, int mostHeight, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_mostLines(std::max(mostLines, 1))
    , m_mostHeight(mostHeight)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    showLeftToRight(this);
}

void ApprovedTextView::setMostLines(int lines)
{
    m_mostLines = std::max(lines, 1);
    fit();
}

void ApprovedTextView::showLeftToRight(QPlainTextEdit *box)
{
    // Each line is a paragraph of its own; none takes its direction from its first letter.
    QTextOption option = box->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    box->document()->setDefaultTextOption(option);
}

// The height of the first lines as the view wraps them at its width, up to the most it shows;
// only those are laid out.
qreal ApprovedTextView::linesHeight() const
{
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    if (!layout)
        return fontMetrics().lineSpacing();
    qreal height = 0;
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < m_mostLines;
         block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out at the view's width
        const QTextLayout *text = block.layout();
        for (int i = 0; text && i < text->lineCount() && lines < m_mostLines; ++i, ++lines)
            height += text->lineAt(i).height();
    }
    return lines > 0 ? height : fontMetrics().lineSpacing();
}

void ApprovedTextView::fit()
{
    const int frame = height() - viewport()->height();
    const int wanted = std::min(
        m_mostHeight, int(std::ceil(linesHeight())) + int(2 * document()->documentMargin()) + frame + 2);
    if (wanted != height())
        setFixedHeight(wanted);
}

void ApprovedTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void ApprovedTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

namespace {

// `text` broken into the lines it takes at `width`, wrapping anywhere; stops past `most` lines.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int most)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QStringView paragraph : QStringView(text).split(u'\n')) {
        QTextLayout layout(paragraph.toString(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.sliced(line.textStart(), line.textLength()).toString());
            any = true;
            if (lines.size() > most)
                break;
        }
        layout.endLayout();
        if (!any)
            lines.append(QString());
        if (lines.size() > most)
            break;
    }
    return lines;
}

} // namespace

QString CommandConfirmation::shownText(const QString &command)
{
    return OutsideText::shownExactly(command);
}

CommandLineLabel::CommandLineLabel(int lines, QWidget *parent)
    : QLabel(parent)
    , m_lines(std::max(lines, 1))
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CommandLineLabel::setCommand(const QString &command)
{
    if (command == m_command && !m_shown.isEmpty() && m_formatted != shownAsSet)
        return;
    m_command = command;
    m_starts.clear();
    m_shown.clear();
    m_formatted = 0;
    m_fittedWidth = -1;
    fit();
}

void CommandLineLabel::setShown(const QString &shown)
{
    if (m_formatted == shownAsSet && shown == m_shown)
        return;
    m_command = shown;
    m_shown = shown;
    m_formatted = shownAsSet;
    // Each character a cut keeps or leaves whole: a code ("⟨U+202E⟩") or a pair is one.
    m_starts.clear();
    for (qsizetype i = 0; i < shown.size();) {
        m_starts.append(i);
        qsizetype next = i + 1;
        if (shown[i] == u'⟨') {
            const qsizetype close = shown.indexOf(u'⟩', i);
            next = close < 0 ? i + 1 : close + 1;
        } else if (shown[i].isHighSurrogate() && next < shown.size() && shown[next].isLowSurrogate()) {
            ++next;
        }
        i = next;
    }
    m_fittedWidth = -1;
    fit();
}

// Only a command's start and its end can show. Of a long one, each end is formatted as far as the
// label's room reaches, not the whole megabyte at every change of the command.
void CommandLineLabel::format(qsizetype room)
{
    const qsizetype reach = std::max<qsizetype>(4096, 2 * (room + 2)); // a character is 1 or 2 units
    if (m_formatted < 0 || m_formatted >= 2 * (room + 2))
        return; // the whole command, or as shown when set
    m_starts.clear();
    if (m_command.size() <= 2 * reach) {
        m_shown = OutsideText::shownExactly(m_command, &m_starts);
        m_formatted = -1;
        return;
    }
    const QStringView command(m_command);
    qsizetype headEnd = reach;
    if (command[headEnd].isLowSurrogate() && command[headEnd - 1].isHighSurrogate())
        --headEnd;
    qsizetype tailStart = command.size() - reach;
    if (command[tailStart].isLowSurrogate() && command[tailStart - 1].isHighSurrogate())
        --tailStart;
    m_shown = OutsideText::shownExactly(command.first(headEnd), &m_starts);
    QList<qsizetype> tailStarts;
    const QString tail = OutsideText::shownExactly(command.sliced(tailStart), &tailStarts);
    for (const qsizetype start : std::as_const(tailStarts))
        m_starts.append(m_shown.size() + start);
    m_shown += tail;
    m_formatted = reach;
}

QSize CommandLineLabel::sizeHint() const
{
    return { fontMetrics().averageCharWidth() * 40, QLabel::sizeHint().height() };
}

QSize CommandLineLabel::minimumSizeHint() const
{
    return { fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height() };
}

void CommandLineLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void CommandLineLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fittedWidth = -1;
        fit();
    }
}

void CommandLineLabel::fit()
{
    const int width = std::max(contentsRect().width(), fontMetrics().averageCharWidth() * 8);
    if (width == m_fittedWidth)
        return;
    m_fittedWidth = width;
    const QFont font = this->font();
    // Past this many characters no text fits: each takes at least the advance of a narrow letter.
    const qsizetype room
        = qsizetype(m_lines) * (width / std::max(1, fontMetrics().horizontalAdvance(u'i')) + 1);
    format(room);
    // Of a long command, the characters of its two ends: more than `room`, so it is cut.
    const qsizetype count = m_starts.size();
    QStringList lines;
    if (count <= room)
        lines = wrappedLines(m_shown, font, width, m_lines);
    if (count > room || lines.size() > m_lines) {
        // The most characters, half from each end, that fit with "…" between them.
        const auto cut = [&](qsizetype kept) -> QString {
            const qsizetype head = (kept + 1) / 2;
            const qsizetype tail = kept / 2;
            const qsizetype headEnd = head < count ? m_starts[head] : m_shown.size();
            const qsizetype tailStart = tail > 0 ? m_starts[count - tail] : m_shown.size();
            return QStringView(m_shown).first(headEnd) + u'…' + QStringView(m_shown).sliced(tailStart);
        };
        qsizetype low = 0;
        qsizetype high = std::min(count - 1, room);
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (wrappedLines(cut(middle), font, width, m_lines).size() <= m_lines)
                low = middle;
            else
                high = middle - 1;
        }
        lines = wrappedLines(cut(low), font, width, m_lines).mid(0, m_lines);
    }
    // Each line a paragraph of its own, laid out in the order its characters run: a wrapped
    // line or a cut end held no override of the formatter's.
    for (QString &line : lines)
        line = OutsideText::inRunOrder(line);
    const QString shown = lines.join(u'\n');
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}

CommandConfirmation::CommandConfirmation(const ShownText &title, const ShownText &question,
    const QString &command, const ShownText &action, QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    // Closed however, it goes: a hidden dialog kept per question would pile up under the page.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setWindowTitle(title);

    auto *icon = new QLabel;
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    auto *text = new QLabel(question);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *commandView = new ApprovedTextView(commandMostLines);
    commandView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    commandView->setFont(Theme::callout(commandView->font(), true));
    commandView->setMinimumWidth(commandView->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 56);
    m_command = commandView;
    m_box = new ApprovedTextBox(
        commandView, shownText(OutsideText::exactStart(command, ApprovedTextBox::shownLimit)),
        [command] { return command; }, nullptr);

    m_cancel = new QPushButton(tr("Cancel"));
    m_action = new QPushButton(action);
    m_action->setAutoDefault(false);
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(text);
    texts->addWidget(m_box);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_action);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_cancel->setFocus();
}

} // namespace Pelorin

#include "moc_CommandConfirmation.cpp"
