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
#include <QTextLayout>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr int commandMostLines = 12;

// A box as tall as the command's lines at its width, up to a dozen; past that it scrolls.
class CommandView : public QPlainTextEdit
{
public:
    CommandView()
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFont(Theme::callout(font(), true));
        setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('m')) * 56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Lines as wrapped at the current width, counted here: the view lays out only what it paints.
    int wrappedLines() const
    {
        const qreal width = viewport()->width() - 2 * document()->documentMargin();
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(wordWrapMode());
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            QTextLayout layout(block.text(), font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(std::max<qreal>(width, 1));
                ++lines;
            }
            layout.endLayout();
        }
        return std::max(lines, 1);
    }

    void fit()
    {
        const int shown = std::min(wrappedLines(), commandMostLines);
        const QMargins margins = contentsMargins() + viewportMargins();
        const int height = shown * fontMetrics().lineSpacing() + int(2 * document()->documentMargin())
            + margins.top() + margins.bottom() + 2;
        if (height != this->height())
            setFixedHeight(height);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
};

} // namespace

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
    if (command == m_command && !m_shown.isEmpty())
        return;
    m_command = command;
    m_starts.clear();
    m_shown.clear();
    m_formatted = 0;
    m_fittedWidth = -1;
    fit();
}

// Only a command's start and its end can show. Of a long one, each end is formatted as far as the
// label's room reaches, not the whole megabyte at every change of the command.
void CommandLineLabel::format(qsizetype room)
{
    const qsizetype reach = std::max<qsizetype>(4096, 2 * (room + 2)); // a character is 1 or 2 units
    if (m_formatted < 0 || m_formatted >= 2 * (room + 2))
        return;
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
    const QString shown = lines.join(u'\n');
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}

CommandConfirmation::CommandConfirmation(const QString &title, const QString &question,
    const QString &command, const QString &action, QWidget *parent)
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
    auto *commandView = new CommandView;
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
