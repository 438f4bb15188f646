#include "DashboardComponents.h"

#include "ChartPalette.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

// The mark's image lives in this static library's resources, which a program must load itself.
static void initBrandMarkResource()
{
    Q_INIT_RESOURCE(BrandMark);
}

namespace Pelorin {

static QFont scaled(QFont font, double factor, QFont::Weight weight)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

Pill::Pill(const QString &text, const QColor &tint, QWidget *parent)
    : QLabel(text, parent)
    , m_tint(tint)
{
    setFont(scaled(font(), 0.8, QFont::DemiBold));
    setContentsMargins(6, 2, 6, 2);
    setStyleSheet(QStringLiteral("color: %1").arg(tint.name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_tint;
    fill.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
    painter.end();
    QLabel::paintEvent(event);
}

AppDot::AppDot(const Outside &name, const QString &color, QWidget *parent)
    : QWidget(parent)
    , m_color(ChartPalette::fromHex(color))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(9 + 6, 0, 0, 0);
    // A long name ends in an ellipsis rather than pushing its row past the window.
    auto *label = new ElidedLabel(name.row(), this);
    label->setToolTip(name.toolTip());
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 6);
    label->setMaximumWidth(label->fontMetrics().averageCharWidth() * 32);
    row->addWidget(label);
}

void AppDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, (height() - 9) / 2.0, 9, 9), 2, 2);
    painter.fillPath(path, m_color);
}

Eyebrow::Eyebrow(const QString &text, QWidget *parent)
    : QLabel(text.toUpper(), parent)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.8);
    mono.setWeight(QFont::Medium);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    setFont(mono);
    setForegroundRole(QPalette::PlaceholderText);
}

void copyText(const QString &text, bool secret)
{
    auto *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto *data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
}

CopyButton::CopyButton(QString text, QString label, QWidget *parent, Clock &clock)
    : QPushButton(parent)
    , m_text(std::move(text))
    , m_label(std::move(label))
    , m_clock(clock)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setCopied(false);
    connect(this, &QPushButton::clicked, this, &CopyButton::copy);
}

CopyButton::~CopyButton() = default;

void CopyButton::copy()
{
    copyText(m_text, m_secret);
    setCopied(true);
    // Each click waits on its own; the state ends with the first wait to finish after it.
    auto *self = this;
    auto wait = std::make_shared<Clock::Timer *>(nullptr);
    auto timer = m_clock.startTimer(copiedFor, [self, wait] {
        self->setCopied(false);
        // Not inside the timer's own callback: drop it on the next turn.
        QMetaObject::invokeMethod(
            self,
            [self, wait] { std::erase_if(self->m_waits, [&](const auto &t) { return t.get() == *wait; }); },
            Qt::QueuedConnection);
    });
    *wait = timer.get();
    m_waits.push_back(std::move(timer));
}

void CopyButton::setCopied(bool copied)
{
    m_copied = copied;
    setText(copied ? tr("Copied") : m_label);
    // The registry's symbols: a desktop theme may have no copy icon, which left a snippet's
    // copy button blank.
    setIcon(Icons::get(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}

CodeBlock::CodeBlock(const QString &code, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!title.isEmpty()) {
        auto *caption = new QLabel(title, this);
        caption->setTextFormat(Qt::PlainText);
        caption->setObjectName(QStringLiteral("codeTitle"));
        caption->setFont(scaled(caption->font(), 0.85, QFont::Medium));
        caption->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(caption);
    }
    // A faint rounded tint behind the code, in either colour scheme.
    auto *box = new TintedPanel([] { return QColor(127, 127, 127, 31); }, 6, this);
    box->setObjectName(QStringLiteral("codeBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto *text = new QLabel(code, box);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    text->setFont(mono);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setTextFormat(Qt::PlainText);
    auto *scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("codeScroll"));
    scroll->setWidget(text);
    scroll->setFrameShape(QFrame::NoFrame);
    // A line wider than the box scrolls sideways under a scroll bar of its own: no trackpad
    // gesture or hidden indicator tells a desktop user that more of the line is there.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box's tint shows through the scroll area and its text.
    scroll->viewport()->setAutoFillBackground(false);
    text->setAutoFillBackground(false);
    // As tall as the code, and the scroll bar while it shows, so no line hides under it.
    QScrollBar *sideways = scroll->horizontalScrollBar();
    const auto fitHeight = [scroll, text, sideways] {
        const bool shown = sideways->maximum() > sideways->minimum();
        scroll->setFixedHeight(text->sizeHint().height() + (shown ? sideways->sizeHint().height() : 0));
    };
    connect(sideways, &QScrollBar::rangeChanged, scroll, fitHeight);
    fitHeight();
    row->addWidget(scroll, 1, Qt::AlignTop);
    auto *copy = new CopyButton(code, QString(), box);
    copy->setToolTip(tr("Copy"));
    row->addWidget(copy, 0, Qt::AlignTop);
    column->addWidget(box);
}

BrandMark::BrandMark(int size, QWidget *parent)
    : QWidget(parent)
{
    static const bool loaded = (initBrandMarkResource(), true);
    Q_UNUSED(loaded);
    setFixedSize(size, size);
    // Parsed once: the mark is drawn again at each repaint of the rail or the form around it.
    m_renderer = new QSvgRenderer(QStringLiteral(":/charts/BrandMark.svg"), this);
    m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(rect()));
}

} // namespace Pelorin

#include "moc_DashboardComponents.cpp"
