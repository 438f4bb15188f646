#include "Widgets/CommandConfirmation.h"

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

bool commandHidden(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return true;
    switch (c) {
    case 0x00ad: // soft hyphen
    case 0x061c: // Arabic letter mark
    case 0x180e:
    case 0xfeff:
        return true;
    default:
        break;
    }
    return (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f);
}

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

QString CommandConfirmation::shownText(const QString &command)
{
    QString shown;
    shown.reserve(command.size());
    const QList<uint> codes = command.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (c == u'\r' && i + 1 < codes.size() && codes[i + 1] == u'\n')
            continue;
        if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
            shown += u'\n';
        else if (c == u'\t')
            shown += u'\t';
        else if (commandHidden(c))
            shown += u"⟨U+" + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u"⟩";
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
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
    commandView->setPlainText(shownText(command));
    m_command = commandView;

    m_cancel = new QPushButton(tr("Cancel"));
    m_action = new QPushButton(action);
    m_action->setAutoDefault(false);
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(text);
    texts->addWidget(m_command);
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
