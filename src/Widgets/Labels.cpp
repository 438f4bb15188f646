#include "Widgets/Labels.h"

#include "Shared/OutsideText.h"
#include "Widgets/Theme.h"

#include <algorithm>
#include <memory>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>
#include <QtMath>

namespace Pelorin {

WrappingLabel::WrappingLabel(const ShownText &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

QSize WrappingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int line = 0;
    for (const QString &part : text().split(u'\n'))
        line = std::max(line, metrics.horizontalAdvance(part));
    const QMargins margins = contentsMargins();
    const int width = std::min(line, metrics.averageCharWidth() * 80) + margins.left() + margins.right();
    return { width, heightForWidth(width) };
}

QLabel *plainLabel(const ShownText &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *textLabel(const ShownText &text, double scale, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    // One of the scheme's label colours is read again at each change of scheme; any other colour
    // stays as given.
    QColor (*const scheme)() = color == Theme::secondaryLabel() ? &Theme::secondaryLabel
        : color == Theme::tertiaryLabel()                       ? &Theme::tertiaryLabel
        : color == Theme::primaryLabel()                        ? &Theme::primaryLabel
                                                                : nullptr;
    const auto paint = [](QLabel *label, const QColor &color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    if (scheme) {
        // A label its view recolours after this (a count green once it isn't zero) is the view's to
        // paint from then on: repainting it in the scheme's colour would undo the view's.
        inScheme(label, [paint, scheme, painted = std::make_shared<QColor>()](QLabel *label) {
            if (painted->isValid() && label->palette().color(QPalette::WindowText) != *painted)
                return;
            *painted = scheme();
            paint(label, *painted);
        });
    } else if (color.isValid()) {
        paint(label, color);
    }
    return label;
}

QString elidedShown(const QFontMetrics &metrics, const QString &shown, Qt::TextElideMode mode, int width)
{
    return OutsideText::isolated(metrics.elidedText(shown, mode, width));
}

ElidedLabel::ElidedLabel(const ShownText &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // It asks for its text's width where there is room and shrinks to nothing where there is none:
    // ignored, a stretch beside it took all the room and it showed nothing.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

namespace {

// No line is wider than this many characters of any font: what an ElidedLabel measures of its text.
constexpr qsizetype elidedMeasure = 1000;

// The first line of `text`, no longer than any line is measured.
QString measuredLine(const QString &text)
{
    const qsizetype end = text.indexOf(u'\n');
    return OutsideText::elided(end < 0 ? QStringView(text) : QStringView(text).first(end), elidedMeasure);
}

} // namespace

QString ElidedLabel::shownText() const
{
    const QString all = text();
    const QString line = measuredLine(all);
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
    if (shown == line && line.size() < all.size() && !line.endsWith(u'…'))
        return line + u'…';
    return shown;
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = shownText();
        if (shown != text() && !text().isEmpty()) {
            QToolTip::showText(
                static_cast<QHelpEvent *>(event)->globalPos(), OutsideText::toolTip(text()), this);
            return true;
        }
    }
    return QLabel::event(event);
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    // The width rounded up: rounded to the nearest pixel it could be a fraction short, and the
    // elision at paint then cut a name its room holds.
    const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(measuredLine(text())));
    return { width + margins.left() + margins.right() + extra,
        fontMetrics().height() + margins.top() + margins.bottom() + extra };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(
        &painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

NameButton::NameButton(const ShownText &name, QWidget *parent)
    : QPushButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setName(name);
}

void NameButton::setName(const ShownText &name)
{
    m_name = name;
    // No mnemonic: an "&" in the name is the name's.
    setText(QString(m_name).replace(u'&', QStringLiteral("&&")));
    updateGeometry();
    update();
}

QSize NameButton::sizeFor(int textWidth) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int width = textWidth;
    if (!icon().isNull())
        width += iconSize().width() + 4;
    const QSize content(width, std::max(fontMetrics().height(), icon().isNull() ? 0 : iconSize().height()));
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize NameButton::sizeHint() const
{
    return sizeFor(fontMetrics().horizontalAdvance(measuredLine(m_name)));
}

QSize NameButton::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int full = metrics.horizontalAdvance(measuredLine(m_name));
    return sizeFor(std::min(full, metrics.averageCharWidth() * 4 + metrics.horizontalAdvance(u'…')));
}

QString NameButton::shownName() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!icon().isNull())
        room -= iconSize().width() + 4;
    const QString line = measuredLine(m_name);
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, std::max(room, 0));
    return shown == line && line.size() < m_name.size() && !line.endsWith(u'…') ? line + u'…' : shown;
}

bool NameButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownName() != m_name
        && !m_name.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), OutsideText::toolTip(m_name), this);
        return true;
    }
    return QPushButton::event(event);
}

void NameButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownName().replace(u'&', QStringLiteral("&&"));
    painter.drawControl(QStyle::CE_PushButton, option);
}

OutsideTextLabel::OutsideTextLabel(const Outside &text, QWidget *parent)
    : OutsideTextLabel(ShownText(), parent)
{
    setWhole(text.wire());
}

OutsideTextLabel::OutsideTextLabel(const ShownText &text, QWidget *parent)
    : QLabel(parent)
    , m_characters(OutsideText::shownLimit)
    , m_lines(OutsideText::shownLines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Selectable from the first pointer over it or press: a selectable QLabel lays its text out as a
    // document of its own, several times over for each size it is asked, so a page of many rows
    // spent most of its opening there.
    setWhole(text);
}

void OutsideTextLabel::setShownLimits(qsizetype characters, qsizetype lines)
{
    m_characters = characters;
    m_lines = lines;
    const QString text = m_text;
    m_text.clear();
    setWhole(text);
}

void OutsideTextLabel::setWhole(const QString &text)
{
    if (text == m_text && !text.isEmpty())
        return;
    m_text = text;
    const QString shown = OutsideText::shownWrapped(text, m_characters, m_lines);
    setText(shown);
    const bool cut = OutsideText::shownPart(text, m_characters, m_lines) != text;
    if (cut) {
        setToolTip(OutsideText::toolTip(text));
        m_ownToolTip = true;
    } else if (m_ownToolTip) {
        setToolTip({});
        m_ownToolTip = false;
    }
}

int OutsideTextLabel::heightForWidth(int width) const
{
    HeightInputs inputs { text(), font(), contentsMargins(), minimumWidth(), margin(), indent(), frameWidth(),
        int(alignment()), int(textInteractionFlags()), wordWrap(), layoutDirection() };
    if (inputs != m_heightInputs) {
        m_heightInputs = std::move(inputs);
        m_heightCount = 0;
    }
    const auto known = std::find_if(m_heights.begin(), m_heights.begin() + m_heightCount,
        [width](const std::pair<int, int> &entry) { return entry.first == width; });
    if (known != m_heights.begin() + m_heightCount) {
        std::rotate(m_heights.begin(), known, known + 1);
        return m_heights.front().second;
    }
    const int height = QLabel::heightForWidth(width);
    m_heightCount = std::min(m_heightCount + 1, int(m_heights.size()));
    std::rotate(m_heights.begin(), m_heights.begin() + m_heightCount - 1, m_heights.begin() + m_heightCount);
    m_heights.front() = { width, height };
    return height;
}

QString OutsideTextLabel::copied() const
{
    QString selected = selectedText();
    if (selected.isEmpty() || selected == text())
        return m_text;
    return selected.remove(u'\u200B');
}

void OutsideTextLabel::setSelectable(bool selectable)
{
    m_selectable = selectable;
    if (!selectable)
        setTextInteractionFlags(Qt::NoTextInteraction);
}

bool OutsideTextLabel::makeSelectable()
{
    if (!m_selectable || textInteractionFlags() & Qt::TextSelectableByMouse)
        return false;
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    return true;
}

bool OutsideTextLabel::event(QEvent *event)
{
    // A press with no pointer over it first came before the label took click focus: it takes it
    // now, so Copy reaches it.
    if (event->type() == QEvent::Enter)
        makeSelectable();
    else if (event->type() == QEvent::MouseButtonPress && makeSelectable())
        setFocus(Qt::MouseFocusReason);
    return QLabel::event(event);
}

void OutsideTextLabel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("Copy"));
    copy->setEnabled(!m_text.isEmpty());
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(copied()); });
    QAction *all = menu.addAction(tr("Select All"));
    connect(all, &QAction::triggered, this, [this] {
        makeSelectable();
        setSelection(0, int(text().size()));
    });
    menu.exec(event->globalPos());
}

void OutsideTextLabel::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(copied());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

QFrame *separatorLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace Pelorin
