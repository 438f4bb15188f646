/*
 * Builds the agent's side panel: a header, a list of chat rows and a composer, all driven by one
 * chat store. Typing, sending, stopping, retrying and approvals go from the widgets into the
 * store, and the store's signals come back to refresh the header and buttons, while a transcript
 * model over the same store tells the list which rows exist. The list calls back into the panel to
 * make a row's widget or to update one in place. The panel keeps no chat state of its own, so it
 * has to be taken apart before the store goes.
 */
#include "Agent/AgentPanel.h"

#include "Agent/AgentLinks.h"
#include "Agent/AgentMessageViews.h"
#include "Agent/AgentTranscriptModel.h"
#include "AppModel/AppModel.h"
#include "PelorinKit/AgentChatStore.h"
#include "Widgets/AgentComposer.h"
#include "Widgets/ChatPieces.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LazyRowList.h"
#include "Widgets/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QFrame *agentDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // The colour is read from Theme inside the function, so each run takes the colour current at
    // that moment instead of one fixed at creation.
    return inScheme(line, [](QFrame *line) {
        line->setStyleSheet(u"color: %1"_s.arg(Theme::separator().name(QColor::HexArgb)));
    });
}

QLabel *agentSecondary(const QString &text)
{
    auto *label = new QLabel(text);
    // A label left to detect the format itself would render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return inScheme(label, [](QLabel *label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
        label->setPalette(palette);
    });
}

// A suggestion whose text wraps: at the column's narrowest a long one takes a second line
// instead of being cut. Its size is its label's, with the chip's padding.
class AgentSuggestion : public QPushButton
{
public:
    explicit AgentSuggestion(const QString &text)
    {
        // The button's own text stays empty because the label draws it, so the name for assistive
        // tools has to be set by hand.
        setAccessibleName(text);
        auto *label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // The label covers the button's face; mouse events have to pass through it to reach the
        // button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *inside = new QHBoxLayout(this);
        inside->setContentsMargins(10, 7, 10, 7);
        inside->addWidget(label);
        QSizePolicy policy = sizePolicy();
        // Tells the parent layout that height depends on width; together with the overrides below
        // it lets a wrapped suggestion grow. At width 200 the side margins leave the label 180,
        // and two lines of 16 give 32 + 14 = 46.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // QPushButton would measure its own empty text here, so both hints come from the layout,
    // margins included.
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

} // namespace

// m_transcript is built from m_store, so m_store has to be declared before it in the class. The
// store is held by reference and must outlive the panel.
AgentPanel::AgentPanel(AppModel &app, Gate gate, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_store(app.agent())
    , m_transcript(std::make_unique<AgentTranscriptModel>(m_store))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(agentDivider());

    auto *conversation = new QWidget;
    auto *body = new QVBoxLayout(conversation);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_list = new LazyRowList(conversation);
    m_list->setContentMargins(14);
    m_list->setSpacing(14);
    // The first callback creates a row's widget, the second refreshes an existing one and answers
    // false when it did not. Both capture this, which is why the destructor detaches the model.
    m_list->setModel(
        m_transcript.get(), [this](int row, QWidget *parent) { return makeRow(row, parent); },
        [this](QWidget *widget, int row) { return updateRow(widget, row); });
    body->addWidget(m_list, 1);
    body->addWidget(agentDivider());
    body->addWidget(buildComposer());
    // Only the conversation goes through the gate; the header stays outside it, so New Chat and
    // Close don't depend on what the gate returns. An empty gate puts the conversation in
    // directly.
    column->addWidget(gate ? gate(conversation) : conversation, 1);

    connect(&m_store, &AgentChatStore::messageInserted, this, &AgentPanel::syncStatus);
    connect(&m_store, &AgentChatStore::messagesReset, this, &AgentPanel::syncStatus);
    connect(&m_store, &AgentChatStore::cleared, this, &AgentPanel::syncStatus);
    connect(&m_store, &AgentChatStore::statusChanged, this, &AgentPanel::syncStatus);
    connect(&m_store, &AgentChatStore::inputChanged, this, [this] {
        // Typing comes back here through setInput(). Writing equal text again would move the
        // cursor to the start and drop the undo history, so the composer is only set when the
        // store's text really differs, as when it was changed from elsewhere.
        if (m_composer->toPlainText() != m_store.input())
            m_composer->setPlainText(m_store.input());
        syncStatus();
    });

    auto *newChat = new QShortcut(
        QKeySequence(u"Ctrl+Shift+K"_s), this, this,
        [this] {
            // The shortcut still works while the New Chat button is hidden, so it repeats the
            // condition that syncStatus() uses for showing the button.
            if (!m_store.messages().isEmpty())
                m_store.clear();
        },
        Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(newChat);
    auto *stop = new QShortcut(
        QKeySequence(u"Ctrl+."_s), this, this, [this] { m_store.stop(); }, Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(stop);

    // The store may already hold messages or be busy when the panel is created, and no signal will
    // announce that. This has to follow both build methods, which create the widgets it writes to.
    syncStatus();
}

// Members such as m_transcript are destroyed before QWidget's destructor deletes the child
// widgets, so without this step the list would briefly outlive its model.
AgentPanel::~AgentPanel()
{
    // The rows hold callbacks into this panel: let them go before the model they list.
    m_list->setModel(nullptr, {});
}

QWidget *AgentPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(AgentViews::avatar(28));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = new QLabel(u"Pelorin Agent"_s);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    titles->addWidget(title);
    // Starts empty; syncStatus() writes the text.
    m_status = agentSecondary(QString());
    QFont small = m_status->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_status->setFont(small);
    // In the column's narrowest width, beside New Chat, the subtitle takes a second line.
    m_status->setWordWrap(true);
    titles->addWidget(m_status);
    row->addLayout(titles, 1);
    m_newChat = ChatPieces::iconButton(u"plus"_s, u"New Chat"_s, u"New chat (Ctrl+Shift+K)"_s);
    connect(m_newChat, &QToolButton::clicked, this, [this] { m_store.clear(); });
    row->addWidget(m_newChat);
    QToolButton *close = ChatPieces::iconButton(u"xmark"_s, u"Close"_s, u"Hide the agent (Ctrl+J)"_s);
    // Only the app model's state is changed here. Once the panel is hidden as a result,
    // hideEvent() stops the reply.
    connect(close, &QToolButton::clicked, this, [this] { m_app.setAgentOpen(false); });
    row->addWidget(close);
    return header;
}

QWidget *AgentPanel::buildComposer()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto *box = new QFrame(area);
    box->setObjectName(u"agentInput"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(6);
    m_composer = new AgentComposer(8, box);
    m_composer->setPlaceholderText(u"Ask Pelorin…"_s);
    // A draft kept in the store reappears in a new panel. It is filled in before textChanged is
    // connected, so it is not written back to the store.
    m_composer->setPlainText(m_store.input());
    row->addWidget(m_composer, 1, Qt::AlignBottom);
    m_send = ChatPieces::iconButton(u"arrow.up.right"_s, u"Send"_s, u"Send (⏎)"_s);
    m_stop = ChatPieces::iconButton(u"stop.circle.fill"_s, u"Stop"_s, u"Stop (Ctrl+.)"_s);
    // Send and Stop share one place: syncStatus() shows exactly one of them. Bottom alignment
    // keeps them at the last line when the composer is taller.
    row->addWidget(m_send, 0, Qt::AlignBottom);
    row->addWidget(m_stop, 0, Qt::AlignBottom);
    column->addWidget(box);
    auto *hints = new QHBoxLayout;
    hints->setSpacing(10);
    hints->addWidget(AgentViews::keyHint(u"⏎"_s, u"send"_s));
    hints->addWidget(AgentViews::keyHint(u"Alt+⏎"_s, u"new line"_s));
    hints->addStretch();
    hints->addWidget(AgentViews::keyHint(u"Ctrl+J"_s, u"hide"_s));
    column->addLayout(hints);

    // Every edit goes to the store at once, which is why send() below is called without a text.
    connect(m_composer, &QPlainTextEdit::textChanged, this,
        [this] { m_store.setInput(m_composer->toPlainText()); });
    connect(m_composer, &AgentComposer::submitted, this, [this] { m_store.send(); });
    connect(m_send, &QToolButton::clicked, this, [this] { m_store.send(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_store.stop(); });
    return area;
}

// Handles links reported by message rows. AgentLinks decides from the href alone: an in-app target
// goes to the app model as it stands, a browser target as a QUrl, and anything else is dropped
// silently.
void AgentPanel::openLink(const QString &href)
{
    switch (AgentLinks::targetOf(href)) {
    case AgentLinks::Target::InApp:
        m_app.navigate(href);
        break;
    case AgentLinks::Target::Browser:
        m_app.openInBrowser(QUrl(href));
        break;
    case AgentLinks::Target::Nothing:
        break;
    }
}

QWidget *AgentPanel::makeRow(int row, QWidget *parent)
{
    switch (m_transcript->kind(row)) {
    case AgentTranscriptModel::Kind::Intro:
        return intro(parent);
    case AgentTranscriptModel::Kind::Message: {
        AgentRowActions actions;
        actions.openLink = [this](const QString &href) { openLink(href); };
        actions.respond = [this](const Outside &id, bool approved) { m_store.respond(id, approved); };
        // List rows and messages are numbered separately, since the intro, thinking and error rows
        // are in the list too. The model translates, and the store is asked only with the
        // translated index.
        const qsizetype index = m_transcript->messageIndex(row);
        return new AgentMessageRow(
            m_store.messages().at(index), m_store.isStreaming(index), std::move(actions), parent);
    }
    case AgentTranscriptModel::Kind::Thinking: {
        QWidget *thinking = AgentViews::thinking();
        // thinking() takes no parent, so the row is attached to the list's parent here, which then
        // owns it.
        thinking->setParent(parent);
        return thinking;
    }
    case AgentTranscriptModel::Kind::Error:
        return errorCard(parent);
    }
    // Reached only for a kind outside the cases above; the list still gets a widget.
    return new QWidget(parent);
}

// Only message rows are refreshed in place, keeping the callbacks they were made with. The other
// kinds take their content when built, so they answer false.
bool AgentPanel::updateRow(QWidget *widget, int row)
{
    if (m_transcript->kind(row) != AgentTranscriptModel::Kind::Message)
        return false;
    // The row may now be a message while the widget was made for another kind; the cast then gives
    // null and the widget is left untouched.
    auto *message = qobject_cast<AgentMessageRow *>(widget);
    if (!message)
        return false;
    const qsizetype index = m_transcript->messageIndex(row);
    message->setMessage(m_store.messages().at(index), m_store.isStreaming(index));
    return true;
}

// Derives everything from the store's present state, so it can be called after any change and
// repeated without harm. When idle but canSend() is false, Send stays visible and is merely
// disabled.
void AgentPanel::syncStatus()
{
    const bool busy = m_store.isBusy();
    m_status->setText(busy ? u"Working…"_s : u"Reads your metrics, users and errors"_s);
    m_newChat->setVisible(!m_store.messages().isEmpty());
    m_stop->setVisible(busy);
    m_send->setVisible(!busy);
    m_send->setEnabled(m_store.canSend());
}

QWidget *AgentPanel::intro(QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    auto *heading = new QLabel(u"Ask about your apps"_s);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    QLabel *lead
        = agentSecondary(u"Traffic, latency, revenue, users or errors. I can dig through the data, compare "
                         u"periods and triage errors for you."_s);
    lead->setWordWrap(true);
    column->addWidget(lead);
    column->addSpacing(8);
    column->addWidget(agentSecondary(u"TRY"_s));
    for (const QString &suggestion : m_store.suggestions()) {
        auto *button = new AgentSuggestion(suggestion);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        inScheme(button, [](QPushButton *button) {
            // The padding is zero because the suggestion's own layout already adds margins of 10
            // and 7.
            button->setStyleSheet(u"QPushButton { padding: 0; border-radius: 8px; background: %1; }"_s.arg(
                Theme::withAlpha(Theme::quaternaryFill(), 0.6).name(QColor::HexArgb)));
        });
        // The suggestion is captured by value, as the button outlives the loop variable. It is
        // sent directly, without passing through the composer here.
        connect(button, &QPushButton::clicked, this, [this, suggestion] { m_store.send(suggestion); });
        column->addWidget(button);
    }
    return block;
}

// The error text and the Retry button reflect the store at the time of building. updateRow() never
// rewrites this card, so a changed error needs a new one.
QWidget *AgentPanel::errorCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"agentError"_s);
    inScheme(card, [](QFrame *card) {
        const QColor red = Theme::color(NamedColor::Red);
        // The selector names the card by its object name; a plain QFrame rule would also put the
        // border on the labels inside, as QLabel is a QFrame.
        card->setStyleSheet(
            u"#agentError { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
                Theme::withAlpha(red, 0.08).name(QColor::HexArgb),
                Theme::withAlpha(red, 0.3).name(QColor::HexArgb)));
    });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto *icon = inScheme(new QLabel, [](QLabel *icon) {
        icon->setPixmap(Icons::pixmap(u"exclamationmark.triangle.fill"_s, 14, Theme::color(NamedColor::Red),
            icon->devicePixelRatioF()));
    });
    row->addWidget(icon, 0, Qt::AlignTop);
    // Wraps even a long word: the cloud's error no longer widens the column.
    auto *text = new OutsideTextLabel(m_store.error().value_or(ShownText()));
    row->addWidget(text, 1);
    if (m_store.canRetry()) {
        auto *retry = new QPushButton(u"Retry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { m_store.retry(); });
        row->addWidget(retry, 0, Qt::AlignTop);
    }
    return card;
}

void AgentPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is set once control returns to the event loop, after the show has been handled. With
    // the composer as context, the call is dropped if the composer is destroyed first.
    QTimer::singleShot(0, m_composer, [composer = m_composer] { composer->setFocus(); });
}

void AgentPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Any hide ends the reply in progress, not just the Close button; showing the panel again does
    // not resume it here.
    m_store.stop();
}

} // namespace Pelorin

#include "moc_AgentPanel.cpp"
