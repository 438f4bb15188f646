/*
 * Shows a run's tags, comments and share link as cards in one scrolling column, with a failure
 * banner on top. The model holds the state: a click or a keystroke goes to it, and its signals
 * bring the change back to the sync functions, which clear a part and build its rows again from
 * the model. The composer and the card buttons are built once and only updated. Since rows are
 * thrown away at each rebuild, whatever must outlast one, such as the text of a comment being
 * edited, is written to the model as it is typed. The constructor connects the signals before it
 * starts the first load.
 */
#include "RunDetail/RunCollaboratePane.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"
#include "Workflows/RunsSheetModels.h"
#include "Workflows/RunsSheets.h"
#include "Workflows/WFTagViews.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Later, not now: the control that asked for the rebuild may be among them.
void collaborateClear(QWidget *part)
{
    QLayout *layout = part->layout();
    // takeAt() closes the gap it leaves, so index 0 is the next item until the layout is empty and
    // null ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() leaves the widget alive until control is back in the event loop.
            // Hidden, it doesn't show beside the new rows; marked, with all its descendants, it is
            // passed over by texts().
            widget->hide();
            widget->setProperty("deleting", true);
            for (QWidget *child : widget->findChildren<QWidget *>())
                child->setProperty("deleting", true);
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting a layout item doesn't delete
        // its widget.
        delete item;
    }
}

QPushButton *collaborateLink(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0 4px; }"));
    setPointer(button);
    return button;
}

// One to six lines of text, then it scrolls.
void collaborateGrow(QPlainTextEdit *edit)
{
    // A plain text edit's document gives its height in lines, not pixels, and wrapped lines count.
    // An empty text gives 1, nine lines give 6.
    const int lines = std::clamp(int(edit->document()->size().height()), 1, 6);
    const int line = edit->fontMetrics().lineSpacing();
    // With a line spacing of 17 and a document margin of 4, three lines make 3 * 17 + 2 * 4 + 4 =
    // 63 pixels.
    edit->setFixedHeight(lines * line + 2 * int(edit->document()->documentMargin()) + 4);
}

QPlainTextEdit *collaborateEditor(const QString &placeholder)
{
    auto *edit = new QPlainTextEdit;
    edit->setPlaceholderText(placeholder);
    // Tab moves on to the next control instead of typing a tab into the comment.
    edit->setTabChangesFocus(true);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { collaborateGrow(edit); });
    // No textChanged has come yet, so the height for the empty text is set by hand.
    collaborateGrow(edit);
    return edit;
}

// An empty part whose layout is a QVBoxLayout. Callers cast the layout back to that type to add
// rows of their own, so another layout here would break those casts.
QWidget *collaborateColumn()
{
    auto *part = new QWidget;
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return part;
}

} // namespace

RunCollaboratePane::RunCollaboratePane(
    RunDetailModel &page, std::function<void(const QString &)> copyText, QWidget *parent)
    : QWidget(parent)
    , m_model(page.dependencies().runner, page.runId(), std::move(copyText))
    , m_banner(new ErrorBanner(QStringLiteral("RunDetail/RunCollaboratePane.cpp")))
    , m_tags(collaborateColumn())
    , m_comments(collaborateColumn())
    , m_composer(collaborateEditor(tr("Add a comment")))
    , m_post(new QPushButton(tr("Post")))
    , m_share(collaborateColumn())
    , m_createShare(new QPushButton)
    , m_receipt(new QPushButton(tr("Copy Run Receipt")))
{
    // What is sent again is the model's affair: it remembers whether a load or an action failed
    // last.
    m_banner->setRetry([this] { m_model.retry(); });
    QPushButton *addTag = collaborateLink(tr("Add Tag…"));
    connect(addTag, &QPushButton::clicked, this, &RunCollaboratePane::openTagSheet);

    auto *commentsBox = collaborateColumn();
    commentsBox->layout()->addWidget(m_comments);
    auto *composerRow = new QHBoxLayout;
    composerRow->addWidget(m_composer, 1, Qt::AlignBottom);
    composerRow->addWidget(m_post, 0, Qt::AlignBottom);
    static_cast<QVBoxLayout *>(commentsBox->layout())->addLayout(composerRow);
    m_post->setToolTip(tr("Post (Ctrl+Return)"));
    connect(m_post, &QPushButton::clicked, this, [this] { m_model.start(m_model.addComment()); });
    auto *post = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), m_composer);
    // Fires only while the composer itself has the focus, so Ctrl+Return in a comment's inline
    // editor doesn't post the draft.
    post->setContext(Qt::WidgetShortcut);
    connect(post, &QShortcut::activated, this, [this] {
        // The shortcut doesn't pass through the Post button, so the button being disabled wouldn't
        // stop it. The same condition is asked here.
        if (m_model.canPost())
            m_model.start(m_model.addComment());
    });
    // The draft must reach the model first, because canPost() judges the model's draft and not the
    // composer's text.
    connect(m_composer, &QPlainTextEdit::textChanged, this, [this] {
        m_model.setDraft(m_composer->toPlainText());
        m_post->setEnabled(m_model.canPost());
    });

    auto *shareBox = collaborateColumn();
    QLabel *about = RunDetailKit::secondary(
        tr("Creates a share token for this run. Recipients need access to this computer's runner."));
    about->setWordWrap(true);
    about->setFont(Theme::callout(font()));
    shareBox->layout()->addWidget(about);
    shareBox->layout()->addWidget(m_share);
    auto *shareButtons = new QHBoxLayout;
    shareButtons->addWidget(m_createShare);
    shareButtons->addWidget(m_receipt);
    shareButtons->addStretch(1);
    static_cast<QVBoxLayout *>(shareBox->layout())->addLayout(shareButtons);
    m_receipt->setToolTip(tr("A JSON summary of the run (status, steps, timings) for tickets and chat"));
    connect(m_createShare, &QPushButton::clicked, this, [this] { m_model.start(m_model.createShare()); });
    connect(m_receipt, &QPushButton::clicked, this, [this] { m_model.start(m_model.copyReceipt()); });

    auto *commentsCard = new SectionCard(ShownText::ours(tr("Comments (0)")), commentsBox);
    m_commentsCard = commentsCard;
    // The title is found as a label inside the card. It is looked up while the comments part is
    // still empty, so no label of a comment row can be taken for it; keep this before sync().
    // syncComments() writes the count into it.
    m_commentsTitle = commentsCard->findChild<QLabel *>();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(m_banner);
    column->addWidget(new SectionCard(ShownText::ours(tr("Tags")), m_tags, addTag));
    column->addWidget(commentsCard);
    column->addWidget(new SectionCard(ShownText::ours(tr("Share")), shareBox));
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // A change of the model renews all parts. Starting or leaving an edit, or a new account name,
    // concerns only the comment rows, and a new draft only the composer, so the other parts keep
    // their widgets then.
    connect(&m_model, &RunCollaborateModel::changed, this, &RunCollaboratePane::sync);
    connect(&m_model, &RunCollaborateModel::editingChanged, this, &RunCollaboratePane::syncComments);
    connect(&m_model, &RunCollaborateModel::accountChanged, this, &RunCollaboratePane::syncComments);
    connect(&m_model, &RunCollaborateModel::draftChanged, this, &RunCollaboratePane::syncComposer);
    // The comment typed and the comment being edited are the tab's edit; the model keeps them
    // while the editor rows are built again.
    new HeldFields(
        this, [this] { return m_model.holdsDraft(); }, [this] { m_model.dropDrafts(); });
    // Shows the state before the load: both lists are empty but not yet read, so neither "No tags"
    // nor "No comments yet" appears.
    sync();
    m_model.startReload();
}

RunCollaboratePane::~RunCollaboratePane()
{
    // The tag sheet's model was given a token of this source, so its work is called off before the
    // sheet goes.
    m_sheetTasks.cancel();
    // The sheet would close as a child, after this pane's members are gone, and its close reloads.
    if (m_tagSheet) {
        disconnect(m_tagSheet, nullptr, this, nullptr);
        // The sheet was built on a reference to m_tagSheetModel, a child of this pane. Deleting
        // the sheet here puts it before the model, which goes with the pane's other children.
        delete m_tagSheet.data();
    }
}

QDialog *RunCollaboratePane::tagSheet() const
{
    // Null when no sheet is open: the sheet deletes itself on closing, and the QPointer clears
    // with it.
    return m_tagSheet;
}

void RunCollaboratePane::sync()
{
    // Without an error the banner is only hidden and keeps its last message, which is replaced
    // before it shows again.
    m_banner->setVisible(m_model.error().has_value());
    if (m_model.error())
        m_banner->setMessage(*m_model.error());
    syncTags();
    syncComments();
    syncShare();
    syncComposer();
}

void RunCollaboratePane::syncComposer()
{
    // Typing changes the draft, which can lead back here with the same text. Setting it again
    // would throw the caret to the start and drop the undo history, so only a text that differs is
    // written, such as a draft changed by the model itself.
    if (m_composer->toPlainText() != m_model.draft())
        m_composer->setPlainText(m_model.draft());
    m_post->setEnabled(m_model.canPost());
}

void RunCollaboratePane::syncTags()
{
    collaborateClear(m_tags);
    auto *layout = static_cast<QVBoxLayout *>(m_tags->layout());
    // An empty list means "no tags" only after a load has read it. Before that, or when that load
    // failed, the part shows neither the line nor pills.
    if (m_model.tagsLoaded() && m_model.runTags().isEmpty()) {
        QLabel *none = new EmptyLine(
            ShownText::ours(tr("No tags. Tags group runs across workflows (release, flaky, customer…).")));
        none->setFont(Theme::callout(font()));
        layout->addWidget(none);
    } else if (!m_model.runTags().isEmpty()) {
        auto *pills = new QWidget;
        auto *flow = new FlowLayout(pills, WFTagEditor::PillFlow);
        // Each pill's callback keeps its own copy of the tag, since a reload may replace the
        // model's list while the pill is still there.
        for (const RunTagItem &tag : m_model.runTags())
            flow->addWidget(new WFTagPill(tag.name, TagColor::fromHex(tag.colorHex),
                [this, tag] { m_model.start(m_model.removeTag(tag)); }));
        layout->addWidget(pills);
    }
    const QList<RunTagItem> candidates = RunCollaborate::candidates(m_model.allTags(), m_model.runTags());
    if (!candidates.isEmpty()) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        rowLayout->addWidget(RunDetailKit::secondary(tr("Quick add:"), true));
        // With eleven candidates the first eight get a button; with three, mid() gives just those
        // three. None leaves the whole row out.
        for (const RunTagItem &tag : candidates.mid(0, RunCollaborate::quickAddLimit)) {
            auto *button = new QToolButton;
            button->setAutoRaise(true);
            button->setToolTip(tag.name.toolTip());
            // The pill is only the button's face: it is the button's child and has an empty
            // callback, so it removes nothing.
            auto *pill
                = new WFTagPill(tag.name, TagColor::fromHex(tag.colorHex), {}, button, QStringLiteral("+ "));
            // Without this the pill, lying over the button, would take the clicks meant for it.
            pill->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The button has no layout to size it around its child, so it takes the pill's size.
            button->setFixedSize(pill->sizeHint());
            setPointer(button);
            connect(button, &QToolButton::clicked, this, [this, tag] { m_model.start(m_model.addTag(tag)); });
            rowLayout->addWidget(button);
        }
        rowLayout->addStretch(1);
        layout->addWidget(row);
    }
}

void RunCollaboratePane::syncComments()
{
    // The composer stands beside this part and not in it, so a rebuild leaves its text, caret and
    // focus alone.
    collaborateClear(m_comments);
    m_commentsTitle->setText(u"Comments (" + QString::number(m_model.comments().size()) + u')');
    auto *layout = m_comments->layout();
    if (m_model.commentsLoaded() && m_model.comments().isEmpty()) {
        QLabel *none = new EmptyLine(ShownText::ours(tr("No comments yet.")));
        none->setFont(Theme::callout(font()));
        layout->addWidget(none);
    }
    for (const RunCommentItem &comment : m_model.comments())
        layout->addWidget(commentRow(comment));
}

QWidget *RunCollaboratePane::commentRow(const RunCommentItem &comment)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    // The name for the local user comes from the account, which is why accountChanged builds these
    // rows again.
    header->addWidget(RunDetailKit::caption(RunCollaborate::author(comment, m_model.signedInName()), true));
    header->addWidget(RunDetailKit::secondary(Fmt::relative(comment.createdAt), true));
    if (RunCollaborate::isEdited(comment)) {
        QLabel *edited = RunDetailKit::caption(tr("edited"));
        QPalette palette = edited->palette();
        palette.setColor(QPalette::WindowText, Theme::tertiaryLabel());
        edited->setPalette(palette);
        header->addWidget(edited);
    }
    header->addStretch(1);
    auto *menuButton = new QToolButton;
    menuButton->setIcon(Icons::get(QStringLiteral("ellipsis")));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    setPointer(menuButton);
    auto *menu = new QMenu(menuButton);
    // The actions hold copies of the comment, so they don't depend on the list that a reload may
    // replace. The menu belongs to its button and goes with the row.
    menu->addAction(tr("Edit"), this, [this, comment] { m_model.edit(comment); });
    menu->addAction(tr("Copy"), this, [this, comment] { m_model.copy(comment.content.wire()); });
    menu->addAction(tr("Delete"), this, [this, comment] { m_model.start(m_model.deleteComment(comment)); });
    menuButton->setMenu(menu);
    header->addWidget(menuButton);
    column->addLayout(header);
    // editing() holds the key of the comment being edited. Empty, it equals no key, and every row
    // shows its text.
    if (m_model.editing() == comment.id.key()) {
        QPlainTextEdit *editor = collaborateEditor(tr("Comment"));
        // Filled before textChanged is connected, so putting the text in isn't taken for typing.
        // It comes from the model and not from the comment, so a rebuild in the middle of an edit
        // brings back the words typed so far.
        setStoredText(editor, Outside(m_model.editText()));
        editor->setObjectName(QStringLiteral("editor"));
        auto *buttons = new QHBoxLayout;
        auto *save = new QPushButton(tr("Save"));
        save->setObjectName(QStringLiteral("save"));
        auto *cancel = new QPushButton(tr("Cancel"));
        save->setEnabled(m_model.canSave());
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, save] {
            if (editor->isReadOnly()) // a comment too long to edit here stays as stored
                return;
            m_model.setEditText(storedTextOf(editor));
            save->setEnabled(m_model.canSave());
        });
        // Only the comment is handed over; its new text is already in the model through
        // setEditText().
        connect(save, &QPushButton::clicked, this,
            [this, comment] { m_model.start(m_model.updateComment(comment)); });
        connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelEdit(); });
        buttons->addWidget(save);
        buttons->addWidget(cancel);
        buttons->addStretch(1);
        column->addWidget(editor);
        column->addLayout(buttons);
    } else {
        // Bounded once: a label wraps and paints the whole of its text (Copy gives the whole).
        auto *body = new QLabel(comment.content.wrapped());
        // A label left to guess would render a comment that looks like HTML. Plain text shows its
        // tags as typed.
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(body);
    }
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);
    return row;
}

void RunCollaboratePane::syncShare()
{
    collaborateClear(m_share);
    const std::optional<RunShareLink> &share = m_model.share();
    // The button stays when there is a link already, and its text then says that another one will
    // be made.
    m_createShare->setText(share ? tr("Create New Link") : tr("Create Share Link"));
    if (!share)
        return;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *url = new QLabel;
    url->setTextFormat(Qt::PlainText);
    // The font must be set before the next line measures with it, or the link would be cut to the
    // width of another font.
    url->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Cut in the middle, so the start and the end of the link stay readable. The label may hold a
    // shortened link, so Copy Link takes the address from the share and not from the label.
    url->setText(elidedShown(url->fontMetrics(), share->url.shown(), Qt::ElideMiddle, 420));
    url->setToolTip(share->url.toolTip());
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *copyLink = new QPushButton(tr("Copy Link"));
    auto *copyToken = new QPushButton(tr("Copy Token"));
    // The link and the token are copied into the handlers, because `share` refers to the model's
    // own value, which a new link replaces.
    connect(copyLink, &QPushButton::clicked, this, [this, link = share->url.wire()] { m_model.copy(link); });
    connect(copyToken, &QPushButton::clicked, this, [this, token = share->token] { m_model.copy(token); });
    layout->addWidget(url, 1);
    layout->addWidget(copyLink);
    layout->addWidget(copyToken);
    m_share->layout()->addWidget(row);
}

void RunCollaboratePane::openTagSheet()
{
    // One sheet at a time: a second request while it is open does nothing.
    if (m_tagSheet)
        return;
    // The last sheet deleted itself on closing but left its model behind. With m_tagSheet null
    // nothing shows that model any more, so it can go. The first time the pointer is null, and the
    // delete does nothing.
    delete m_tagSheetModel;
    m_tagSheetModel = new RunsTagSheetModel(
        m_model.dependencies(), { m_model.runId() }, m_sheetTasks.token(), [](const ShownText &) {}, this);
    auto *sheet = new RunsTagSheet(*m_tagSheetModel, this);
    m_tagSheet = sheet;
    // Deleting on close is also what clears m_tagSheet and lets the sheet be opened again.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // However it closes, the tab reloads.
    connect(sheet, &QDialog::finished, this, [this] { m_model.startReload(); });
    // The tags load while the sheet is already up: open() doesn't wait for the sheet to close, and
    // the load runs on its own.
    detach(m_tagSheetModel->loadTags());
    sheet->open();
}

QStringList RunCollaboratePane::texts(QWidget *part)
{
    QStringList out;
    for (QWidget *widget : part->findChildren<QWidget *>()) {
        // After a rebuild the old rows may still wait for their deletion. Without this their texts
        // would come out along with the new ones.
        if (widget->property("deleting").toBool())
            continue;
        // Labels without text are left out. A pill gives its tag's name.
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
            out.append(label->text());
        else if (auto *pill = qobject_cast<WFTagPill *>(widget))
            out.append(pill->name());
    }
    return out;
}

} // namespace Pelorin

#include "moc_RunCollaboratePane.cpp"
