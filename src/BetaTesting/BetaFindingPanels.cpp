/*
 * Builds the three panes shown for one finding: a details page, a comment thread with its
 * composer, and an AI pane with root cause, suggested fix and chat. The details page keeps its own
 * copy of the finding and is built anew each time one is set. The other two own a model: controls
 * send actions to it, and its changed signal leads to sync(), which compares the model with the
 * copies last shown and refills a list or section when they differ. Runner text arrives as Outside
 * and becomes ShownText before it reaches a label, while the copy buttons take its wire() form.
 */
#include "BetaTesting/BetaFindingPanels.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingAIModel.h"
#include "BetaTesting/BetaFindingCommentsModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Charts/DashboardComponents.h"
#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace Pelorin {

// ---- details ----

BetaFindingDetails::BetaFindingDetails(AppModel &app, const BetaFinding *finding, QWidget *parent)
    : QScrollArea(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("details"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Builds the first page at once, so the scroll area has a widget from the start, even for a
    // null finding.
    setFinding(finding);
}

// Copies the finding, so the caller's pointer need not outlive the call. Null leaves a blank page.
// There is no comparison with the previous finding: an equal one rebuilds the page too.
void BetaFindingDetails::setFinding(const BetaFinding *finding)
{
    m_finding = finding ? std::optional(*finding) : std::nullopt;
    rebuild();
}

// Turns an accessibility impact into one of the severity words the badge takes: "serious" gives
// "high", "moderate" gives "medium". Whatever matches none of the three, an empty or unknown
// impact included, ends as "low".
QString BetaFindingDetails::impactSeverity(const Outside &impact)
{
    if (impact == u"critical")
        return QStringLiteral("critical");
    if (impact == u"serious")
        return QStringLiteral("high");
    if (impact == u"moderate")
        return QStringLiteral("medium");
    return QStringLiteral("low");
}

namespace {

// A selectable wrapping label of a text already bounded.
QLabel *selectableShown(const ShownText &shown, double scale, const QColor &color, bool mono)
{
    QLabel *label = textLabel(shown, scale, QFont::Normal, color);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (mono) {
        // The fixed font comes with the system's own size, so it takes over the size textLabel
        // gave the label. Without this, code beside scaled text would ignore the scale.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(label->font().pointSizeF());
        label->setFont(font);
    }
    return label;
}

// Our words, or a sentence made of wrapped() forms, so a long name in it wraps.
QLabel *selectable(const ShownText &text, double scale = 1.0, const QColor &color = {}, bool mono = false)
{
    return selectableShown(text, scale, color, mono);
}

QLabel *selectable(const Outside &text, double scale = 1.0, const QColor &color = {}, bool mono = false)
{
    return selectableShown(text.wrapped(), scale, color, mono);
}

QWidget *iconText(const QString &symbol, const ShownText &text)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 12, Theme::secondaryLabel(), box->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(textLabel(text, 0.85, QFont::Normal, Theme::secondaryLabel()));
    return box;
}

QWidget *rows(const QList<QWidget *> &items, int spacing = 6)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Adding a widget to the layout makes it a child of the box, so deleting the box later deletes
    // the items with it.
    for (QWidget *item : items)
        column->addWidget(item);
    return box;
}

// Sets a short lead, such as a step number, badge or icon, beside a text that may wrap. The lead
// is pinned to the top so that it stays level with the first line, and the text takes the
// remaining width.
QWidget *pair(QWidget *lead, QWidget *rest, int spacing = 8)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(lead, 0, Qt::AlignTop);
    row->addWidget(rest, 1);
    return box;
}

// Code the runner or its AI wrote, which may run to a megabyte: laid out only as far as it is
// seen, scrolling sideways, at most 18 lines high.
QPlainTextEdit *codeBlock(const QString &text)
{
    auto *block = new QPlainTextEdit(text);
    block->setReadOnly(true);
    block->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(block->font().pointSizeF() * 0.85);
    block->setFont(font);
    // Lines are counted as line breaks plus one: two breaks give 3 lines, an empty text gives 1,
    // and 40 breaks are held at 18, after which the block scrolls. A break at the very end counts
    // as one more line.
    const int lines = std::clamp(int(text.count(u'\n')) + 1, 1, 18);
    // The height is fixed from the line count, not left to the layout. With a line spacing of 15
    // and a document margin of 4, three lines give 45 + 8 + 20 = 73 pixels.
    block->setFixedHeight(
        lines * QFontMetrics(font).lineSpacing() + 2 * int(block->document()->documentMargin()) + 20);
    return block;
}

// A script the runner wrote: the code block holds its start, Copy the whole.
QPlainTextEdit *codeBlock(const Outside &text)
{
    return codeBlock(text.shown(OutsideText::detailLimit, OutsideText::detailLines));
}

// An absent text and an empty one count the same, so a section never appears with a title and
// nothing under it.
bool hasText(const std::optional<Outside> &text)
{
    return text && !text->isEmpty();
}

} // namespace

// Makes a complete new page from m_finding and swaps it in at the end. Sections are added in
// reading order, and optional ones are left out when the finding has nothing for them.
void BetaFindingDetails::rebuild()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    if (!m_finding) {
        // Replaces the old page with a blank one, so a finding that is gone does not stay on
        // screen. The return also keeps the code below from reading an empty m_finding.
        setWidget(page);
        return;
    }
    const BetaFinding &f = *m_finding;
    // The age is worked out once per build from the app's clock, so it stands still until the next
    // rebuild.
    const QDateTime now = m_app.clock().now();

    auto *meta = new QWidget;
    meta->setObjectName(QStringLiteral("meta"));
    auto *metaRow = new QHBoxLayout(meta);
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(10);
    // A first sighting is not worth a mark: a count of 1 shows nothing, a count of 2 shows "Seen
    // 2×".
    if (f.recurrenceCount >= 2)
        metaRow->addWidget(iconText(
            QStringLiteral("repeat"), ShownText::ours(QStringLiteral("Seen %1×").arg(f.recurrenceCount))));
    if (f.discoveredAt)
        metaRow->addWidget(
            iconText(QStringLiteral("clock"), ShownText::ours(Fmt::relative(f.discoveredAt, now))));
    if (f.githubIssueNumber)
        metaRow->addWidget(iconText(
            QStringLiteral("link"), ShownText::ours(QStringLiteral("Issue #%1").arg(*f.githubIssueNumber))));
    if (f.assigneeId)
        metaRow->addWidget(iconText(QStringLiteral("person"), f.assigneeId->row()));
    // The stretch takes the spare width, which keeps the items together at the left.
    metaRow->addStretch(1);
    column->addWidget(meta);

    QLabel *description = selectable(f.description);
    description->setObjectName(QStringLiteral("description"));
    column->addWidget(description);
    if (hasText(f.pageContext))
        column->addWidget(selectable(*f.pageContext, 0.85, Theme::secondaryLabel()));

    // Appends to the column at once, so the order of the calls below is the order of the cards on
    // the page. The name becomes the object name by which a section can be found; the trailing
    // widget is optional.
    const auto card = [column](const QString &name, const ShownText &title, QWidget *content,
                          QWidget *trailing = nullptr) {
        auto *section = new SectionCard(title, content, trailing);
        section->setObjectName(name);
        column->addWidget(section);
    };
    if (!f.reproductionSteps.isEmpty()) {
        QList<QWidget *> steps;
        // Steps are numbered from 1 while the list counts from 0, so the entry at index 0 is shown
        // as "1.".
        for (qsizetype i = 0; i < f.reproductionSteps.size(); ++i) {
            QLabel *number = textLabel(ShownText::ours(QStringLiteral("%1.").arg(i + 1)), 1.0, QFont::Normal,
                Theme::secondaryLabel());
            number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            steps.append(pair(number, selectable(f.reproductionSteps[i])));
        }
        card(QStringLiteral("steps"), ShownText::ours(tr("Steps to reproduce")), rows(steps));
    }
    if (f.aiReasoning && !f.aiReasoning->isEmpty())
        card(QStringLiteral("reasoning"), ShownText::ours(tr("AI reasoning")), selectable(*f.aiReasoning));
    if (f.screenshotPath)
        card(QStringLiteral("screenshot"), ShownText::ours(tr("Screenshot")),
            new ArtifactImage(m_app.supervisor(), f.screenshotPath, 480));
    if (f.visualDiffPath)
        card(QStringLiteral("visualDiff"), ShownText::ours(tr("Visual diff")),
            new ArtifactImage(m_app.supervisor(), f.visualDiffPath, 480));
    if (!f.axeViolations.isEmpty()) {
        QList<QWidget *> items;
        for (const BetaAxeViolation &v : f.axeViolations) {
            // The rule's id stands above its description and element count, which read as one
            // sentence, for example a description followed by "· 3 elements".
            QLabel *rule = selectable(v.id, 0.95, {}, true);
            QLabel *text
                = selectable(OutsideText::sentence(QStringLiteral("%1 · %2"), v.description.wrapped(),
                                 OutsideText::Ours { counted(v.nodes, u"element", u"elements") }),
                    0.85, Theme::secondaryLabel());
            items.append(pair(makeSeverityBadge(Outside(impactSeverity(v.impact))), rows({ rule, text }, 2)));
        }
        card(QStringLiteral("accessibility"), ShownText::ours(tr("Accessibility violations")), rows(items));
    }
    // Either kind of error is enough to show the card. The limit applies to each list on its own,
    // so up to twice evidenceLimit rows can appear, network errors first. mid() copes with a list
    // shorter than the limit.
    if (!f.networkErrors.isEmpty() || !f.consoleErrors.isEmpty()) {
        QList<QWidget *> items;
        for (const BetaNetworkError &e : f.networkErrors.mid(0, evidenceLimit)) {
            // Server errors are red and lower statuses orange: 503 is red, 404 orange, and so is a
            // status of 0.
            QLabel *status = textLabel(ShownText::ours(QString::number(e.status)), 0.85, QFont::Normal,
                Theme::color(e.status >= 500 ? NamedColor::Red : NamedColor::Orange));
            status->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            // A method is a short word; one of the runner's own is cut so it never widens the panel.
            QLabel *method = selectableShown(e.method.shown(16, 1), 0.85, {}, true);
            method->setWordWrap(false);
            method->setToolTip(e.method.toolTip());
            QLabel *url = selectable(e.url, 0.85, {}, true);
            url->setWordWrap(false);
            url->setToolTip(e.url.toolTip());
            // A URL on one line could be far wider than the panel. Ignored makes the layout
            // disregard the label's wanted width, so the label gets what the row has left and is
            // cut off there; the tooltip carries the URL for reading.
            url->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("networkError"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(status);
            line->addWidget(method);
            line->addWidget(url, 1);
            items.append(row);
        }
        for (const Outside &text : f.consoleErrors.mid(0, evidenceLimit)) {
            QLabel *line = selectable(text, 0.85, {}, true);
            line->setObjectName(QStringLiteral("consoleError"));
            items.append(line);
        }
        card(QStringLiteral("console"), ShownText::ours(tr("Console & network")), rows(items, 4));
    }
    if (hasText(f.reproductionScript)) {
        // The click handler holds its own copy of the script, so it does not reach back into
        // m_finding, which setFinding may have replaced by then.
        auto *copy = new QPushButton(tr("Copy"));
        copy->setObjectName(QStringLiteral("copyScript"));
        connect(
            copy, &QPushButton::clicked, this, [script = *f.reproductionScript] { copyText(script.wire()); });
        card(QStringLiteral("script"), ShownText::ours(tr("Reproduction script")),
            codeBlock(*f.reproductionScript), copy);
    }
    column->addStretch(1);
    // A triage edit rebuilds the page: the reader keeps their place.
    const int scrolled = verticalScrollBar()->value();
    setWidget(page); // deletes the previous page
    // The position had to be read before the swap, as the old page is gone now. The scroll bar
    // clamps the value, so a page that became shorter ends up at its own bottom.
    verticalScrollBar()->setValue(scrolled);
}

// ---- comments ----

BetaFindingComments::BetaFindingComments(AppModel &app, QString findingId, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaFindingCommentsModel(app, std::move(findingId), this))
{
    setObjectName(QStringLiteral("comments"));
    m_thread = new QWidget;
    m_rows = new QVBoxLayout(m_thread);
    m_rows->setContentsMargins(12, 6, 12, 6);
    m_rows->setSpacing(0);
    // This stretch stays the last item of m_rows for good. It keeps a short thread at the top, and
    // rebuildThread() counts on it when it clears and inserts rows.
    m_rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_thread);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model = m_model] { model->refresh(); },
        new EmptyState(QStringLiteral("bubble.left.and.bubble.right"), ShownText::ours(tr("No comments")),
            ShownText::ours(tr("Discuss the finding with your team."))));
    auto *listBox = overlaid(scroll, m_overlay);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("BetaTesting/BetaFindingPanels.cpp"), [model = m_model] { model->refresh(); });
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(10, 6, 10, 0);
    bannerRow->addWidget(m_loadError);

    m_error = textLabel(ShownText(), 0.85, QFont::Normal, Theme::color(NamedColor::Red));
    m_error->setObjectName(QStringLiteral("commentError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(12, 0, 12, 0);

    m_draft = new QPlainTextEdit;
    m_draft->setObjectName(QStringLiteral("draft"));
    m_draft->setPlaceholderText(tr("Add a comment… (Ctrl+Return to post)"));
    m_draft->setTabChangesFocus(true);
    // For a QPlainTextEdit the document's height is a number of lines, wrapped ones included, not
    // pixels, so it can be clamped directly. Three lines at a spacing of 16 and a margin of 4 give
    // 48 + 8 + 4 = 60 pixels.
    const auto fitDraft = [this] {
        // From one line to five, then it scrolls.
        const int lines = std::clamp(int(m_draft->document()->size().height()), 1, 5);
        const int line = m_draft->fontMetrics().lineSpacing();
        m_draft->setFixedHeight(lines * line + 2 * int(m_draft->document()->documentMargin()) + 4);
    };
    // This also fires when sync() sets the text, so the height follows a draft changed by the
    // model as well as a typed one.
    connect(m_draft, &QPlainTextEdit::textChanged, this, [this, fitDraft] {
        m_model->setDraft(m_draft->toPlainText());
        fitDraft();
    });
    // Nothing has fired textChanged yet, so the empty field needs its one-line height set here.
    fitDraft();
    // The name as stored in the settings or given by the system: one longer than the field holds
    // shows its start, read-only, and posts go on sending the whole.
    m_name = new QLineEdit;
    setStoredText(m_name, Outside(m_model->userName()));
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setMaximumWidth(160);
    // textEdited fires for typing but not for setText. Were textChanged used, text put in by code,
    // such as the shortened start of a long name, could be stored as the name.
    connect(m_name, &QLineEdit::textEdited, m_model, &BetaFindingCommentsModel::setUserName);
    markNotAnEdit(m_name); // the name is kept as it is typed
    // The two callbacks tell whether an unsent comment is held and throw it away. Discarding goes
    // through the model, and the field follows in the next sync().
    new HeldFields(
        this, [model = m_model] { return model->holdsDraft(); },
        [model = m_model] { model->setDraft(QString()); });
    m_post = new QPushButton(tr("Post"));
    m_post->setObjectName(QStringLiteral("post"));
    // The handler starts the coroutine and returns without waiting for it. The outcome comes back
    // through the model's changed signal.
    connect(m_post, &QPushButton::clicked, m_model, [model = m_model] { detach(model->post()); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The keys work while the focus is anywhere inside this pane, the name field included, and
    // leave the rest of the window alone.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Goes through the button rather than calling post() itself, so the keys obey the same
    // canPost() state that sync() puts on the button.
    connect(shortcut, &QShortcut::activated, m_post, [this] {
        if (m_post->isEnabled())
            m_post->click();
    });
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(textLabel(ShownText::ours(tr("as")), 0.85, QFont::Normal, Theme::secondaryLabel()));
    nameRow->addWidget(m_name);
    nameRow->addStretch(1);
    nameRow->addWidget(m_post);
    auto *composer = new QVBoxLayout;
    composer->setContentsMargins(10, 10, 10, 10);
    composer->setSpacing(6);
    composer->addWidget(m_draft);
    composer->addLayout(nameRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bannerRow);
    layout->addWidget(listBox, 1);
    layout->addWidget(m_error);
    layout->addWidget(separatorLine());
    layout->addLayout(composer);
    // The order matters: the signal is connected and the initial state drawn before refresh()
    // starts, so a change it reports at once is not missed.
    connect(m_model, &BetaFindingCommentsModel::changed, this, &BetaFindingComments::sync);
    sync();
    m_model->refresh();
}

void BetaFindingComments::setFindingId(const QString &findingId)
{
    m_model->setFindingId(findingId);
}

// The actions capture the comment itself, not its index, because m_shown may be replaced and
// renumbered while the menu is open. The caller decides how long the menu lives.
QMenu *BetaFindingComments::menuFor(const BetaComment &comment, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(tr("Copy"), menu, [body = comment.body] { copyText(body.wire()); });
    QAction *remove = menu->addAction(
        tr("Delete"), m_model, [model = m_model, comment] { detach(model->remove(comment)); });
    remove->setIcon(Icons::get(QStringLiteral("trash"), Theme::color(NamedColor::Red)));
    return menu;
}

void BetaFindingComments::sync()
{
    // The overlay and the banner get the same state but opposite flags: the overlay learns whether
    // the list is empty, the banner whether there are comments to keep showing. This lets a failed
    // reload leave a loaded thread readable.
    m_overlay->setListState(m_model->state(), m_model->comments().isEmpty());
    m_loadError->showReload(m_model->state(), !m_model->comments().isEmpty());
    m_error->setText(m_model->error().value_or(ShownText()));
    m_error->setVisible(m_model->error().has_value());
    // Writing equal text back would move the cursor and drop the undo history at each keystroke.
    // The comparison also ends the loop of textChanged, setDraft, changed and sync().
    if (m_draft->toPlainText() != m_model->draft())
        m_draft->setPlainText(m_model->draft());
    m_post->setEnabled(m_model->canPost());
    // Typing and state changes come through here too. Comparing first keeps the rows, with any
    // text selected in them, unless the comments themselves changed.
    if (m_shown != m_model->comments())
        rebuildThread();
}

void BetaFindingComments::rebuildThread()
{
    m_shown = m_model->comments();
    // Removes rows from the front until the closing stretch is left. takeAt() hands over just the
    // layout item, so the widget and the item are deleted separately.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // One time for the whole pass, so two comments posted together cannot show different ages.
    const QDateTime now = m_model->now();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const BetaComment &comment = m_shown[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("comment"));
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, 3, 0, 3);
        column->setSpacing(3);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        // A long name ends in "…" where the panel is narrower, whole in its tooltip.
        auto *name = new ElidedLabel(comment.userName.shown(OutsideText::shownLimit, 1));
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        name->setToolTip(comment.userName.toolTip());
        top->addWidget(name, 1);
        top->addWidget(textLabel(ShownText::ours(Fmt::relative(comment.createdAt, now)), 0.85, QFont::Normal,
            Theme::secondaryLabel()));
        column->addLayout(top);
        QLabel *body = selectable(comment.body);
        column->addWidget(body);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        // Captures a copy of the comment, since the reference points into m_shown and would dangle
        // after the next rebuild.
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, comment](const QPoint &at) {
            QMenu *menu = menuFor(comment, row);
            // popup() returns at once, so nobody waits here to delete the menu: it deletes itself
            // on closing. If the thread is rebuilt first, it goes with the row, its parent.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        // Index i lies before the stretch, so the rows keep the model's order and the stretch
        // remains last.
        m_rows->insertWidget(int(i), row);
    }
}

// ---- AI ----

namespace {

// Needs a box that has a layout and holds widgets directly. The widgets of a nested layout would
// not be deleted here and would stay on the box, so rows made of several parts are wrapped in a
// widget of their own.
void clearBox(QWidget *box)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QWidget *columnBox(int spacing)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return box;
}

} // namespace

// A null finding starts the model on a default one, so sync() and the fill methods need no null
// check for it.
BetaFindingAI::BetaFindingAI(AppModel &app, const BetaFinding *finding, QWidget *parent)
    : QScrollArea(parent)
    , m_model(new BetaFindingAIModel(app, finding ? *finding : BetaFinding {}, this))
{
    setObjectName(QStringLiteral("ai"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    m_banner = new ErrorBanner(QStringLiteral("Pelorin/BetaFindingPanels"));
    m_banner->setRetry([model = m_model] { model->retry(); });
    // Takes a pointer to one of the model's coroutine methods, so the three buttons share one way
    // of starting work. The button has no text yet: syncButton() labels Analyze and Suggest, and
    // Clear gets its own below.
    const auto aiButton = [this](const QString &name, auto action) {
        auto *button = new QPushButton;
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, m_model,
            [model = m_model, action] { detach((model->*action)()); });
        return button;
    };
    m_analyze = aiButton(QStringLiteral("analyze"), &BetaFindingAIModel::analyzeRoot);
    m_suggest = aiButton(QStringLiteral("suggest"), &BetaFindingAIModel::suggestFix);
    m_clear = aiButton(QStringLiteral("clearChat"), &BetaFindingAIModel::clearChat);
    m_clear->setText(tr("Clear"));
    m_root = columnBox(6);
    m_fixBox = columnBox(8);
    m_messages = columnBox(8);
    m_messages->setObjectName(QStringLiteral("messages"));

    m_thinking = new QWidget;
    auto *thinking = new QHBoxLayout(m_thinking);
    thinking->setContentsMargins(0, 0, 0, 0);
    thinking->addWidget(new BusyIndicator(12));
    thinking->addWidget(
        textLabel(ShownText::ours(tr("Thinking…")), 0.95, QFont::Normal, Theme::secondaryLabel()));
    thinking->addStretch(1);
    m_chat = new QLineEdit;
    m_chat->setObjectName(QStringLiteral("chat"));
    m_chat->setPlaceholderText(tr("Ask about this finding"));
    // Reacts to typing alone, so the text sync() writes into the field is not sent back to the
    // model.
    connect(m_chat, &QLineEdit::textEdited, m_model, &BetaFindingAIModel::setChatDraft);
    connect(m_chat, &QLineEdit::returnPressed, m_model, [model = m_model] { detach(model->send()); });
    m_send = new QPushButton(tr("Send"));
    m_send->setObjectName(QStringLiteral("send"));
    connect(m_send, &QPushButton::clicked, m_model, [model = m_model] { detach(model->send()); });
    auto *input = new QHBoxLayout;
    input->addWidget(m_chat, 1);
    input->addWidget(m_send);
    auto *chat = columnBox(8);
    chat->layout()->addWidget(m_messages);
    chat->layout()->addWidget(m_thinking);
    // QLayout has no addLayout(). The cast holds because columnBox() makes a QVBoxLayout, and must
    // change if that does.
    static_cast<QVBoxLayout *>(chat->layout())->addLayout(input);

    column->addWidget(m_banner);
    column->addWidget(new SectionCard(ShownText::ours(tr("Root cause")), m_root, m_analyze));
    column->addWidget(new SectionCard(ShownText::ours(tr("Suggested fix")), m_fixBox, m_suggest));
    column->addWidget(new SectionCard(ShownText::ours(tr("Triage chat")), chat, m_clear));
    column->addStretch(1);
    setWidget(page);
    connect(m_model, &BetaFindingAIModel::changed, this, &BetaFindingAI::sync);
    sync();
}

// Null is ignored, so the pane keeps its last finding and conversation, unlike the details page,
// which goes blank.
void BetaFindingAI::setFinding(const BetaFinding *finding)
{
    if (finding)
        m_model->setFinding(*finding);
}

// The id is the model's name for the job this button starts. With busy at "root", Analyze reads
// "Working…" and Suggest keeps its title, but both are disabled, as is the case during a chat
// reply.
void BetaFindingAI::syncButton(QPushButton *button, const QString &title, const QString &id)
{
    // An empty optional equals no string, so this is false while nothing runs.
    const bool working = m_model->busy() == id;
    button->setText(working ? tr("Working…") : title);
    button->setIcon(working ? QIcon() : Icons::get(QStringLiteral("sparkles")));
    button->setEnabled(!m_model->busy());
}

void BetaFindingAI::sync()
{
    m_banner->setMessage(m_model->error().value_or(ShownText()));
    m_banner->setVisible(m_model->error().has_value());
    syncButton(m_analyze, !m_model->rootCause() ? tr("Analyze") : tr("Re-analyze"), QStringLiteral("root"));
    syncButton(m_suggest, !m_model->fix() ? tr("Suggest") : tr("Suggest Again"), QStringLiteral("fix"));
    m_clear->setVisible(m_model->sessionId().has_value());
    m_thinking->setVisible(m_model->busy() == u"chat");
    // Written only on a difference, because setText moves the cursor to the end and would disturb
    // typing in the middle of a line.
    if (m_chat->text() != m_model->chatDraft())
        m_chat->setText(m_model->chatDraft());
    m_send->setEnabled(m_model->canSend());
    // On the first call the shown copies may already equal a model that has no results, and the
    // comparisons alone would leave the sections without their hints.
    const bool first = !m_filled;
    m_filled = true;
    // The project counts as well as the analysis, since the hint in the empty section depends on
    // whether there is one. If root cause and fix change together, this branch refills both; a new
    // fix alone takes the branch below.
    if (first || m_rootShown != m_model->rootCause() || m_projectShown != m_model->finding().projectId) {
        m_rootShown = m_model->rootCause();
        m_projectShown = m_model->finding().projectId;
        fillRoot();
        fillFix(); // its hint names the analysis
    } else if (m_fixShown != m_model->fix()) {
        fillFix();
    }
    if (first || m_model->messages() != m_messagesShown) {
        m_messagesShown = m_model->messages();
        fillMessages();
    }
}

void BetaFindingAI::fillRoot()
{
    clearBox(m_root);
    const std::optional<BetaRootCause> &root = m_model->rootCause();
    if (!root) {
        const QString hint = m_model->finding().projectId.isEmpty()
            ? tr("Maps the finding to the files most likely responsible.")
            : tr("Maps the finding to the files most likely responsible (uses the webapp's GitHub repository "
                 "when set).");
        m_root->layout()->addWidget(selectable(ShownText::ours(hint), 1.0, Theme::secondaryLabel()));
        return;
    }
    // A reply may lack its explanation. An empty label then takes the place, and the files are
    // still listed.
    m_root->layout()->addWidget(selectable(root->explanation.value_or(Outside())));
    for (const BetaRootCause::File &file : root->files) {
        // With a line number the label reads like "src/a.cpp:42"; without one it is the path
        // alone. A missing path is treated as empty.
        const Outside path = file.path.value_or(Outside());
        // The line number stays after the path whatever direction the path reads in.
        QLabel *where = !file.line
            ? selectable(path, 0.95, {}, true)
            : selectableShown(
                OutsideText::sentence(QStringLiteral("%1:%2"), path.wrapped(), *file.line), 0.95, {}, true);
        where->setObjectName(QStringLiteral("file"));
        m_root->layout()->addWidget(
            rows({ where, selectable(file.reason.value_or(Outside()), 0.85, Theme::secondaryLabel()) }, 1));
    }
}

void BetaFindingAI::fillFix()
{
    clearBox(m_fixBox);
    // Records what is shown here rather than in sync(), so both of its branches keep the copy
    // current. The reference taken below points to this copy.
    m_fixShown = m_model->fix();
    if (!m_fixShown) {
        const QString hint = m_model->rootCause() ? tr("Drafts a patch from the root-cause analysis.")
                                                  : tr("Drafts a patch.");
        m_fixBox->layout()->addWidget(selectable(ShownText::ours(hint), 1.0, Theme::secondaryLabel()));
        return;
    }
    const BetaFix &fix = *m_fixShown;
    m_fixBox->layout()->addWidget(selectable(fix.explanation.value_or(Outside())));
    const std::optional<Outside> &patch = fix.patch;
    // A fix may come without a patch; its explanation and confidence are still shown, and the
    // button and code block are left out.
    if (patch && !patch->isEmpty()) {
        auto *copy = new QPushButton(tr("Copy Patch"));
        copy->setObjectName(QStringLiteral("copyPatch"));
        // Copies from the captured patch rather than from the code block, which may hold just the
        // beginning of a long one.
        connect(copy, &QPushButton::clicked, this, [text = *patch] { copyText(text.wire()); });
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch(1);
        line->addWidget(copy);
        m_fixBox->layout()->addWidget(row);
        QPlainTextEdit *block = codeBlock(*patch);
        block->setObjectName(QStringLiteral("patch"));
        m_fixBox->layout()->addWidget(block);
    }
    // No text means the fix gives nothing to show as confidence, and then no label is added.
    if (const std::optional<ShownText> confidence = BetaFindingAIModel::confidenceText(fix)) {
        QLabel *label = textLabel(*confidence, 0.85, QFont::Normal, Theme::secondaryLabel());
        label->setObjectName(QStringLiteral("confidence"));
        m_fixBox->layout()->addWidget(label);
    }
}

void BetaFindingAI::fillMessages()
{
    clearBox(m_messages);
    if (m_model->messages().isEmpty()) {
        m_messages->layout()->addWidget(
            selectable(ShownText::ours(tr("Ask follow-up questions: “Is this a duplicate of the "
                                          "checkout bug?”, “What's the user impact?”")),
                1.0, Theme::secondaryLabel()));
        return;
    }
    for (const BetaFindingAIModel::Message &message : m_model->messages()) {
        // Anything but "user" is drawn as the AI's side, so an unfamiliar role still gets an icon
        // and its text.
        const bool user = message.role == u"user";
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(user ? QStringLiteral("person.circle") : QStringLiteral("sparkles"), 16,
            user ? Theme::secondaryLabel() : Theme::accent(), devicePixelRatioF()));
        QLabel *text = selectable(message.text);
        text->setObjectName(QStringLiteral("message"));
        m_messages->layout()->addWidget(pair(icon, text));
    }
}

} // namespace Pelorin

#include "moc_BetaFindingPanels.cpp"
