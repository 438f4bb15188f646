#include "Widgets/ErrorBanner.h"

#include "Shared/Log.h"
#include "Shared/OutsideText.h"
#include "Shared/Redaction.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace Pelorin {

namespace {

// Past this a message is redacted and logged on a worker thread.
constexpr qsizetype largeText = 16 * 1024;
// What the banner shows of a message: three lines; the label's height is capped at three lines of
// its font.
constexpr qsizetype bannerLines = 3;
constexpr qsizetype bannerCharacters = 600;

// The start of `text` that wraps into at most `lines` lines `width` wide in `font`, as a plain
// word-wrapped label lays it out, ending in "…" when that cut it: a long line wraps into more lines
// than the source has, and a label given the height of fewer shows a slice cut through the middle of
// its first and last lines.
QString wholeLines(const QString &text, const QFont &font, int width, qsizetype lines)
{
    if (width <= 0 || text.isEmpty())
        return text;
    const auto layoutLines = [&](const QString &shown) {
        // The label's own reading: a line feed starts a line, a carriage return is a space.
        QString measured = shown;
        for (QChar &c : measured) {
            if (c == u'\n')
                c = QChar::LineSeparator;
            else if (c == u'\r')
                c = u' ';
        }
        QTextLayout layout(measured, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QList<qsizetype> ends;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ends.append(line.textStart() + line.textLength());
        }
        layout.endLayout();
        return ends;
    };
    const QList<qsizetype> ends = layoutLines(text);
    if (ends.size() <= lines)
        return text;
    qsizetype end = ends.at(lines - 1);
    for (;;) {
        while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u'\u200B'))
            --end;
        if (end > 0 && text.at(end - 1).isHighSurrogate())
            --end;
        QString shown = text.first(end) + u'…';
        if (end == 0 || layoutLines(shown).size() <= lines)
            return shown;
        --end;
    }
}

} // namespace

ErrorBanner::ErrorBanner(QString source, QWidget *parent)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_icon(new QLabel)
    , m_text(new OutsideTextLabel)
    , m_retry(new QPushButton(tr("Retry")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    // The symbol is drawn when the banner first shows: most banners are made hidden and stay so.
    m_icon->setObjectName(QStringLiteral("errorBannerIcon"));
    m_icon->setFixedSize(16, 16);
    m_text->setShownLimits(bannerCharacters, bannerLines);
    m_text->installEventFilter(this);
    m_retry->hide();
    setPointer(m_retry);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_retryAction)
            m_retryAction();
    });
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
}

ErrorBanner *ErrorBanner::note(const ShownText &message, QWidget *parent)
{
    auto *banner = new ErrorBanner(QString(), parent);
    banner->m_logged = false;
    banner->setMessage(message);
    return banner;
}

ErrorBanner *ErrorBanner::forReload(QString source, std::function<void()> reload, QWidget *parent)
{
    auto *banner = new ErrorBanner(std::move(source), parent);
    banner->setRetry(std::move(reload));
    banner->hide();
    return banner;
}

void ErrorBanner::showReload(const LoadState &state, bool shown)
{
    const bool on = shown && state.isFailed();
    if (on)
        setMessage(state.message);
    setVisible(on);
}

QString ErrorBanner::sourceName(const QString &source)
{
    const QStringList parts = source.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? source : parts.last();
}

void ErrorBanner::setMessage(const ShownText &message)
{
    if (message == m_text->outsideText())
        return;
    m_text->setOutsideText(message);
    messageChanged();
}

void ErrorBanner::setMessage(const Outside &message)
{
    if (message.wire() == m_text->outsideText())
        return;
    m_text->setOutsideText(message);
    messageChanged();
}

void ErrorBanner::messageChanged()
{
    fitText();
    if (isVisible())
        log();
}

QString ErrorBanner::message() const
{
    return m_text->outsideText();
}

void ErrorBanner::setRetry(std::function<void()> retry)
{
    m_retryAction = std::move(retry);
    m_retry->setVisible(bool(m_retryAction));
}

void ErrorBanner::retry()
{
    if (m_retryAction)
        m_retryAction();
}

bool ErrorBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitText();
    return QWidget::eventFilter(watched, event);
}

void ErrorBanner::fitText()
{
    const QString &whole = m_text->outsideText();
    const QString bounded = OutsideText::shownWrapped(whole, bannerCharacters, bannerLines);
    const int width = m_text->contentsRect().width() - 2 * m_text->margin();
    const QString shown = wholeLines(bounded, m_text->font(), width, bannerLines);
    // Not the label's setOutsideText(): the whole stays its text to copy.
    m_text->QLabel::setText(shown);
    const bool cut = shown != whole;
    m_text->setToolTip(cut ? OutsideText::toolTip(whole) : QString());
}

void ErrorBanner::showEvent(QShowEvent *event)
{
    if (m_icon->pixmap().isNull())
        m_icon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 16,
            Theme::color(NamedColor::Orange), devicePixelRatioF()));
    QWidget::showEvent(event);
    if (!event->spontaneous())
        log();
}

void ErrorBanner::log()
{
    // Pages show the banner and then fill it: the message is logged when it comes.
    const QString text = m_text->outsideText();
    if (!m_logged || text.isEmpty())
        return;
    const QString prefix = u"Error shown on " + sourceName(m_source) + u": ";
    if (text.size() <= largeText) {
        Log::ui().error(prefix + Diagnostics::redact(text));
        return;
    }
    // Redaction reads the whole text: a long one would hold up the window, so it is redacted on a
    // worker. The line is written here, while the banner lives: a worker that wrote it itself could
    // still be writing when the application and its log handler go. The watcher is the banner's, so
    // a banner gone first writes nothing (a continuation on the banner itself asserts it still lives).
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, prefix] {
        Log::ui().error(prefix + watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([text] { return Diagnostics::redact(text); }));
}

void ErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::color(NamedColor::Orange), 0.10));
    p.drawRoundedRect(rect(), 8, 8);
}

} // namespace Pelorin

#include "moc_ErrorBanner.cpp"
