#include "RunnerAgent/RunnerChatView.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAgentStore.h"
#include "RunnerAgent/RunnerChatText.h"
#include "RunnerAgent/RunnerMessageRow.h"
#include "RunnerAgent/RunnerTranscriptModel.h"
#include "Shared/Graphemes.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Widgets/AgentComposer.h"
#include "Widgets/ChatPieces.h"
#include "Widgets/ChatText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LazyRowList.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

constexpr int runnerChatColumn = 860;
constexpr std::chrono::milliseconds runnerLiveInterval { 50 };

// The composer's rounded box; its border follows the field's focus.
class RunnerInputBox : public QWidget
{
public:
    explicit RunnerInputBox(QWidget *parent = nullptr)
        : QWidget(parent)
    { }
    QWidget *field = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = field && field->hasFocus();
        const qreal pen = focused ? 1.5 : 1.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 12, 12);
        p.fillPath(path, Theme::windowBackground());
        p.setPen(QPen(focused ? Theme::withAlpha(Theme::accent(), 0.7)
                              : Theme::withAlpha(Theme::secondaryLabel(), 0.25),
            pen));
        p.drawPath(path);
    }
};

QToolButton *runnerChatIconButton(const QString &symbol, const QString &name, const QString &tip)
{
    QToolButton *button = ChatPieces::iconButton(symbol, name, tip);
    button->setIconSize(QSize(22, 22));
    return button;
}

} // namespace

// ---- live row ----

RunnerLiveRow::RunnerLiveRow(Clock &clock, std::function<State()> state, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_state(std::move(state))
    , m_text(new RunnerMarkdownView(this))
{
    // Laid out from the top: a reply that grows paints only what it gained at the bottom.
    setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    fade();
    m_text->hide();
    column->addWidget(m_text);
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    status->addWidget(new BusyIndicator(12, this));
    m_statusLabel = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    status->addWidget(m_statusLabel);
    status->addStretch();
    column->addLayout(status);
}

RunnerLiveRow::~RunnerLiveRow() = default;

void RunnerLiveRow::fade()
{
    // Faded by its colours: an opacity effect would paint the whole reply into a pixmap each time.
    QPalette faded = palette();
    for (const QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText })
        faded.setColor(role, Theme::withAlpha(faded.color(role), 0.85));
    m_text->setPalette(faded);
}

void RunnerLiveRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        fade();
}

void RunnerLiveRow::changed()
{
    if (m_timer)
        return;
    const qint64 now = m_clock.monotonicMs();
    const qint64 wait = m_lastDraw < 0 ? 0 : m_lastDraw + runnerLiveInterval.count() - now;
    if (wait <= 0) {
        draw();
        return;
    }
    m_timer = m_clock.startTimer(std::chrono::milliseconds(wait), [this] {
        m_timer.reset();
        draw();
    });
}

void RunnerLiveRow::draw()
{
    m_lastDraw = m_clock.monotonicMs();
    const State state = m_state();
    m_statusLabel->setText(state.status);
    const bool streamed = !state.streamed.utf8().value_or(std::string_view()).empty();
    m_text->setVisible(streamed);
    if (streamed) {
        // Only what the reply gained (or changed) since the last draw is read and written.
        const RunnerChat::StreamChange change = m_reader.read(state.streamed);
        m_text->replaceTail(change.kept, change.tail);
    }
    updateGeometry();
}

QString RunnerLiveRow::shownText() const
{
    return m_text->isHidden() ? QString() : m_text->shownText();
}

QString RunnerLiveRow::status() const
{
    return m_statusLabel->text();
}

// ---- chat ----

RunnerChatView::RunnerChatView(
    AppModel &app, QString conversationId, RunnerAgentStore &store, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_id(std::move(conversationId))
    , m_store(store)
    , m_transcript(std::make_unique<RunnerTranscriptModel>(store, m_id))
{
    m_list = new LazyRowList(this);
    m_list->setContentMargins(16);
    m_list->setSpacing(12);
    m_list->setMaximumContentWidth(runnerChatColumn);
    m_list->setModel(
        m_transcript.get(), [this](int row, QWidget *parent) { return makeRow(row, parent); },
        [this](QWidget *widget, int row) { return updateRow(widget, row); });
    m_loading = new BusyIndicator(32, this);

    auto *transcript = new QWidget(this);
    auto *stack = new QGridLayout(transcript);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_list, 0, 0);
    stack->addWidget(m_loading, 0, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(transcript, 1);
    column->addWidget(separatorLine());
    column->addWidget(buildComposer());

    auto *stop = new QShortcut(
        QKeySequence(u"Ctrl+."_s), this, this,
        [this] {
            if (m_stop->isVisible() && m_stop->isEnabled())
                m_stop->click();
        },
        Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(stop);
    connect(&m_store, &RunnerAgentStore::conversationChanged, this, [this](const QString &id) {
        if (id == m_id)
            sync();
    });
    // Streamed text goes straight to the live row, which draws it on its own beat.
    connect(&m_store, &RunnerAgentStore::streamChanged, this, [this](const QString &id) {
        if (id != m_id)
            return;
        for (int row = m_transcript->rowCount() - 1; row >= 0 && row >= m_transcript->rowCount() - 2; --row) {
            if (m_transcript->kind(row) == RunnerTranscriptModel::Kind::Live) {
                if (QWidget *live = m_list->widgetAt(row))
                    updateRow(live, row);
                return;
            }
        }
    });
    sync();
}

RunnerChatView::~RunnerChatView()
{
    // The rows hold callbacks into this view: let them go before the model they list.
    m_list->setModel(nullptr, {});
}

bool RunnerChatView::canSend(const QString &draft) const
{
    return RunnerChat::canSend(draft, m_store.isSending(m_id));
}

QWidget *RunnerChatView::buildComposer()
{
    auto *area = new QWidget(this);
    auto *outer = new QHBoxLayout(area);
    outer->setContentsMargins(12, 12, 12, 12);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *box = new RunnerInputBox(area);
    m_inputBox = box;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(8);
    m_composer = new AgentComposer(10, box);
    box->field = m_composer;
    m_composer->setPlaceholderText(u"Ask the desktop agent…"_s);
    markNotAnEdit(m_composer); // its draft is the conversation's, kept by the store as it is typed
    m_composer->setPlainText(m_store.draft(m_id));
    m_composer->moveCursor(QTextCursor::End);
    row->addWidget(m_composer, 1, Qt::AlignBottom);
    m_send = runnerChatIconButton(u"arrow.up.circle.fill"_s, u"Send"_s, u"Send (⏎)"_s);
    m_stop = runnerChatIconButton(u"stop.circle.fill"_s, u"Stop"_s, u"Stop (Ctrl+.)"_s);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    row->addWidget(m_stop, 0, Qt::AlignBottom);
    column->addWidget(box);

    auto *hints = new QHBoxLayout;
    m_hint = textLabel(ShownText(), 0.8, QFont::Normal, Theme::secondaryLabel());
    m_counter = textLabel(ShownText(), 0.8, QFont::Normal, Theme::secondaryLabel());
    // Digits of one width, so the count does not jitter while typing.
    m_counter->setFont(Theme::callout(m_hint->font(), true));
    hints->addWidget(m_hint);
    hints->addStretch();
    hints->addWidget(m_counter);
    column->addLayout(hints);

    auto *centred = new QWidget(area);
    centred->setLayout(column);
    centred->setMaximumWidth(runnerChatColumn);
    outer->addWidget(centred);

    connect(m_composer, &QPlainTextEdit::textChanged, this, [this] {
        m_store.setDraft(m_id, m_composer->toPlainText());
        sync();
    });
    connect(m_composer, &AgentComposer::submitted, this, [this] { detach(m_store.send()); });
    connect(m_send, &QToolButton::clicked, this, [this] { detach(m_store.send()); });
    connect(m_stop, &QToolButton::clicked, this, [this] { detach(m_store.cancel(m_id)); });
    // The border follows the field's focus.
    connect(qApp, &QApplication::focusChanged, box, [box] { box->update(); });
    return area;
}

QWidget *RunnerChatView::makeRow(int row, QWidget *parent)
{
    switch (m_transcript->kind(row)) {
    case RunnerTranscriptModel::Kind::Suggestions:
        return suggestions(parent);
    case RunnerTranscriptModel::Kind::Message: {
        const RunnerAgentMessage &message = m_transcript->message(row);
        RunnerRowActions actions;
        // The row may come to show another message: Retry asks for the one it shows when clicked.
        auto shown = std::make_shared<RunnerMessageRow *>(nullptr);
        actions.retry = [this, shown] { detach(m_store.retry((*shown)->message().id, m_id)); };
        actions.open = [app = &m_app](SidebarItem item) { app->setSelection(item); };
        actions.openLink = [app = &m_app](const QString &href) { app->openInBrowser(QUrl(href)); };
        actions.expandedChanged = [this](const Outside &id, bool expanded) {
            if (expanded)
                m_expandedCards.insert(id);
            else
                m_expandedCards.remove(id);
        };
        auto *widget
            = new RunnerMessageRow(message, std::move(actions), m_expandedCards.contains(message.id), parent);
        *shown = widget;
        return widget;
    }
    case RunnerTranscriptModel::Kind::Live: {
        auto *live = new RunnerLiveRow(
            m_app.clock(),
            [this] {
                return RunnerLiveRow::State { m_store.streamedContent(m_id),
                    RunnerChat::statusText(m_store.progress(m_id)) };
            },
            parent);
        live->changed();
        return live;
    }
    case RunnerTranscriptModel::Kind::Error: {
        auto *banner = new ErrorBanner(u"RunnerAgent/RunnerAgentView.cpp"_s, parent);
        updateRow(banner, row);
        return banner;
    }
    }
    return new QWidget(parent);
}

bool RunnerChatView::updateRow(QWidget *widget, int row)
{
    switch (m_transcript->kind(row)) {
    case RunnerTranscriptModel::Kind::Suggestions:
        return true;
    case RunnerTranscriptModel::Kind::Message:
        if (auto *message = qobject_cast<RunnerMessageRow *>(widget)) {
            message->setMessage(m_transcript->message(row));
            return true;
        }
        return false;
    case RunnerTranscriptModel::Kind::Live:
        if (auto *live = qobject_cast<RunnerLiveRow *>(widget)) {
            live->changed();
            return true;
        }
        return false;
    case RunnerTranscriptModel::Kind::Error:
        if (auto *banner = qobject_cast<ErrorBanner *>(widget)) {
            banner->setMessage(m_store.error(m_id).value_or(ShownText()));
            // A failed read of the transcript is read again; a failed turn has each message's Retry.
            if (m_store.loadFailed(m_id))
                banner->setRetry([this] { detach(m_store.loadMessages(m_id)); });
            else
                banner->setRetry({});
            return true;
        }
        return false;
    }
    return false;
}

QWidget *RunnerChatView::suggestions(QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    column->addWidget(textLabel(ShownText::ours(u"What can I help with?"_s), 1.25, QFont::DemiBold));
    QLabel *lead = textLabel(
        ShownText::ours(u"The desktop agent can read run results, start and stop tests, edit settings and, "
                        u"with your rules' permission, control this computer."_s),
        1.0, QFont::Normal, Theme::secondaryLabel());
    lead->setWordWrap(true);
    column->addWidget(lead);
    const int hour = m_app.clock().now().toLocalTime().time().hour();
    for (const QString &suggestion : RunnerChat::suggestions(hour)) {
        auto *button = new QPushButton(Icons::get(u"text.bubble"_s), suggestion, block);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            u"QPushButton { text-align: left; padding: 7px 10px; border: none; border-radius: 8px; background: %1; }"_s
                .arg(Theme::withAlpha(Theme::quaternaryFill(), 0.6).name(QColor::HexArgb)));
        connect(
            button, &QPushButton::clicked, this, [this, suggestion] { detach(m_store.send(suggestion)); });
        column->addWidget(button);
    }
    return block;
}

void RunnerChatView::sync()
{
    const QString draft = m_store.draft(m_id);
    if (m_composer->toPlainText() != draft) {
        const QSignalBlocker quiet(m_composer);
        m_composer->setPlainText(draft);
        m_composer->moveCursor(QTextCursor::End);
    }
    const bool sending = m_store.isSending(m_id);
    m_stop->setVisible(sending);
    m_stop->setEnabled(!m_store.isCancelling(m_id));
    m_send->setVisible(!sending);
    const bool ready = canSend(draft);
    m_send->setEnabled(ready);
    m_send->setIcon(Icons::get(
        u"arrow.up.circle.fill"_s, ready ? Theme::accent() : Theme::withAlpha(Theme::secondaryLabel(), 0.5)));
    m_hint->setText(RunnerChat::hint(sending));
    const qsizetype length = draft.size() > 9'000 ? graphemeCount(draft) : draft.size();
    const std::optional<QString> counter = RunnerChat::counter(length);
    m_counter->setVisible(counter.has_value());
    if (counter) {
        m_counter->setText(*counter);
        QPalette palette = m_counter->palette();
        palette.setColor(QPalette::WindowText,
            RunnerChat::counterOverLimit(length) ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
        m_counter->setPalette(palette);
    }
    m_loading->setVisible(m_store.isLoadingMessages(m_id) && m_store.messages(m_id).isEmpty());
}

void RunnerChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, m_composer, [composer = m_composer] { composer->setFocus(); });
}

} // namespace Pelorin

#include "moc_RunnerChatView.cpp"
