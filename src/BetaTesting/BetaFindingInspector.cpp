/*
 * Lays out one finding with its triage controls, File menu and tabs, and keeps them in step with a
 * BetaFindingInspectorModel that it owns. The constructor builds the widgets and wires them both
 * ways: user actions call the model, and the model's signals come back to sync(), syncDrafts(),
 * syncFileMenu(), rebuildTab() and followFinding(). Those slots read the model afresh, so a widget
 * shows what the model holds and not what was last clicked. Calls that talk to the runner are
 * detached, and their outcome arrives through the same signals. The tab panes are made on demand
 * and may be kept aside while another tab is shown.
 */
#include "BetaTesting/BetaFindingInspector.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingCommentsModel.h"
#include "BetaTesting/BetaFindingInspectorModel.h"
#include "BetaTesting/BetaFindingPanels.h"
#include "BetaTesting/BetaFindingsModel.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Shared/TitleCase.h"
#include "TestingKit/TestingLinks.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>

namespace Pelorin {

namespace {

constexpr int headerMargin = 12;

// The two codes with a hyphen get their own wording, so wont-fix reads "Won't fix"; any other
// status goes through capitalised(). The result is for display only, as the picker keeps the code
// itself as item data.
QString statusLabel(const QString &status)
{
    if (status == u"in-progress")
        return QStringLiteral("In progress");
    if (status == u"wont-fix")
        return QStringLiteral("Won't fix");
    return capitalised(status);
}

// Works on a copy of the label's own palette and changes one role, so its other colours stay.
// sync() calls it again whenever the review word changes colour.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The field has no parent yet; the layout it is added to gives it one.
QLineEdit *smallField(const QString &placeholder)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    QFont font = field->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    field->setFont(font);
    return field;
}

// Nullopt means there is nothing to open, and callers then hide the link or ignore the click.
// Strict parsing refuses a malformed address, for instance one with a space in it, where tolerant
// parsing would repair it.
std::optional<QUrl> linkOf(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

// The model is a child of the inspector and the context of most connections, so it and they end
// with the widget. Most widgets are made once here and only refreshed later; the severity badge,
// the label chips and the tab pane are the ones replaced.
BetaFindingInspector::BetaFindingInspector(AppModel &app, BetaFindingsModel &findings, QString findingId,
    std::optional<Outside> projectRepo, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(
          new BetaFindingInspectorModel(app, findings, std::move(findingId), std::move(projectRepo), this))
{
    // ---- top row ----
    m_severity = makeSeverityBadge(Outside(QStringLiteral("info")));
    m_category = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_regression
        = textLabel(ShownText::ours(tr("Regression")), 0.75, QFont::DemiBold, Theme::color(NamedColor::Red));
    m_upvote = new QToolButton;
    m_upvote->setObjectName(QStringLiteral("upvote"));
    m_upvote->setIcon(Icons::get(QStringLiteral("hand.thumbsup")));
    m_upvote->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_upvote->setAutoRaise(true);
    m_upvote->setCursor(Qt::PointingHandCursor);
    m_upvote->setToolTip(tr("Upvote — signals this matters to users"));
    // The click does not wait for the runner. The task runs on by itself, and the new count or a
    // failure shows up through the model's signals.
    connect(m_upvote, &QToolButton::clicked, m_model, [model = m_model] { detach(model->upvote()); });
    m_file = new QToolButton;
    m_file->setObjectName(QStringLiteral("file"));
    m_file->setText(tr("File"));
    m_file->setIcon(Icons::get(QStringLiteral("paperplane")));
    m_file->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_file->setToolTip(tr("Send this finding to an issue tracker"));
    m_file->setCursor(Qt::PointingHandCursor);
    connect(m_file, &QToolButton::clicked, this, &BetaFindingInspector::showFileMenu);
    // Sits beside the File button and takes its place while a filing runs; syncFileMenu() shows
    // one or the other.
    m_filing = new BusyIndicator(14);
    m_filing->setObjectName(QStringLiteral("filing"));
    // Kept as a member because sync() swaps the severity badge inside this row.
    auto *top = m_top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_severity);
    top->addWidget(m_category);
    top->addWidget(m_regression);
    auto *slaIcon = new QLabel;
    slaIcon->setPixmap(Icons::pixmap(QStringLiteral("clock.badge.exclamationmark"), 12,
        Theme::color(NamedColor::Red), devicePixelRatioF()));
    // The icon and its words share one widget, so sync() hides or shows both with a single call.
    m_slaRow = new QWidget;
    auto *slaRow = new QHBoxLayout(m_slaRow);
    slaRow->setContentsMargins(0, 0, 0, 0);
    slaRow->setSpacing(3);
    slaRow->addWidget(slaIcon);
    slaRow->addWidget(
        textLabel(ShownText::ours(tr("SLA breached")), 0.75, QFont::Normal, Theme::color(NamedColor::Red)));
    top->addWidget(m_slaRow);
    top->addStretch(1);
    top->addWidget(m_upvote);
    top->addWidget(m_filing);
    top->addWidget(m_file);

    // ---- title and page ----
    m_title = textLabel(ShownText(), 1.25, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setWordWrap(true);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // At most three lines: the label's height is capped, cutting what follows.
    m_title->setMaximumHeight(QFontMetrics(m_title->font()).lineSpacing() * 3);
    // A long address ends in an ellipsis instead of widening the inspector.
    m_page = new ElidedLabel;
    // The address comes from outside, so markup in it must appear as plain characters.
    m_page->setTextFormat(Qt::PlainText);
    QFont pageFont = m_page->font();
    pageFont.setPointSizeF(pageFont.pointSizeF() * 0.95);
    m_page->setFont(pageFont);
    m_page->setObjectName(QStringLiteral("page"));
    m_page->setCursor(Qt::PointingHandCursor);
    m_page->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(m_page, Theme::accent());
    // A QLabel has no clicked signal. With text interaction off, the mouse release is picked up in
    // eventFilter(), which opens the page.
    m_page->installEventFilter(this);

    // ---- review row ----
    m_confirm = new QPushButton(Icons::get(QStringLiteral("checkmark")), tr("Confirm"));
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setToolTip(tr("Real bug (C)"));
    m_falsePositive = new QPushButton(Icons::get(QStringLiteral("xmark")), tr("False Positive"));
    m_falsePositive->setObjectName(QStringLiteral("falsePositive"));
    m_falsePositive->setToolTip(tr("Not a bug (F)"));
    for (QPushButton *b : { m_confirm, m_falsePositive }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // at their natural width, never cut
    }
    // 1 marks a real bug and -1, below, a false positive. Pressing the button that already applies
    // takes the verdict back, because the model then sends 0.
    connect(m_confirm, &QPushButton::clicked, m_model, [model = m_model] { detach(model->confirm(1)); });
    connect(
        m_falsePositive, &QPushButton::clicked, m_model, [model = m_model] { detach(model->confirm(-1)); });
    m_review = textLabel(ShownText(), 0.85);
    m_review->setObjectName(QStringLiteral("review"));
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The item text is the readable word and the item data the code that is sent. sync() selects
    // by position in the same statuses() list, so the items must keep its order with nothing
    // inserted between them.
    for (const QString &status : BetaWorkflow::statuses())
        m_status->addItem(statusLabel(status), status);
    // activated fires on the user's choice only, so the setCurrentIndex() in sync() does not come
    // back here as another edit.
    connect(m_status, &QComboBox::activated, m_model, [this](int index) {
        detach(m_model->setStatus(m_status->itemData(index).toString()));
        sync(); // the picker shows the finding, not the choice, until the edit lands
    });
    // The two halves of the row are widgets of their own, so that eventFilter() can measure each
    // and decide whether they fit side by side.
    m_reviewLeft = new QWidget;
    auto *pair = new QHBoxLayout(m_reviewLeft);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(0);
    pair->addWidget(m_confirm);
    pair->addWidget(m_falsePositive);
    pair->addSpacing(8);
    pair->addWidget(m_review);
    m_reviewRight = new QWidget;
    auto *status = new QHBoxLayout(m_reviewRight);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    status->addWidget(textLabel(ShownText::ours(tr("Status")), 0.9));
    status->addWidget(m_status);
    auto *review = m_reviewRow = new QHBoxLayout;
    review->setSpacing(8);
    review->addWidget(m_reviewLeft, 0, Qt::AlignLeft);
    review->addStretch(1);
    review->addWidget(m_reviewRight, 0, Qt::AlignLeft);

    // ---- assignee, PR, labels ----
    m_assignee = smallField(tr("Unassigned"));
    m_assignee->setObjectName(QStringLiteral("assignee"));
    // textEdited reports typing but not setText(), so syncDrafts() can write to the field without
    // the text returning as a new draft. Typing changes the draft alone; Return is what sends it.
    // The link and label fields work the same way.
    connect(m_assignee, &QLineEdit::textEdited, m_model, &BetaFindingInspectorModel::setAssigneeDraft);
    connect(m_assignee, &QLineEdit::returnPressed, m_model, &BetaFindingInspectorModel::submitAssignee);
    m_me = new QPushButton(tr("Me"));
    m_me->setObjectName(QStringLiteral("me"));
    connect(m_me, &QPushButton::clicked, m_model, &BetaFindingInspectorModel::assignMe);
    m_pr = smallField(QStringLiteral("https://github.com/org/repo/pull/123"));
    m_pr->setObjectName(QStringLiteral("pr"));
    connect(m_pr, &QLineEdit::textEdited, m_model, &BetaFindingInspectorModel::setPRDraft);
    connect(m_pr, &QLineEdit::returnPressed, m_model, &BetaFindingInspectorModel::submitPR);
    m_prLink = new QToolButton;
    m_prLink->setObjectName(QStringLiteral("prLink"));
    m_prLink->setIcon(Icons::get(QStringLiteral("arrow.up.right.square")));
    m_prLink->setAutoRaise(true);
    m_prLink->setCursor(Qt::PointingHandCursor);
    // Opens the link stored in the finding, not the draft in the field beside it. The finding is
    // looked up at the click, so a change of selection since the button was made does not matter.
    connect(m_prLink, &QToolButton::clicked, this, [this] {
        const BetaFinding *f = m_model->finding();
        if (const std::optional<QUrl> url = f ? linkOf(f->prLink.value_or(Outside()).wire()) : std::nullopt)
            m_app.openInBrowser(*url);
    });
    m_labels = new QWidget;
    // Holds one chip for each label and, as its last item, the field for adding another. sync()
    // empties and refills it.
    m_labelsFlow = new FlowLayout(m_labels, Flow::Style { 4 });
    m_labelsFlow->setContentsMargins(0, 0, 0, 0);
    m_labelField = smallField(tr("Add label"));
    m_labelField->setObjectName(QStringLiteral("addLabel"));
    m_labelField->setMaximumWidth(120);
    connect(m_labelField, &QLineEdit::textEdited, m_model, &BetaFindingInspectorModel::setLabelDraft);
    connect(m_labelField, &QLineEdit::returnPressed, m_model, &BetaFindingInspectorModel::submitLabel);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const auto title
        = [](const ShownText &text) { return textLabel(text, 0.85, QFont::Normal, Theme::secondaryLabel()); };
    grid->addWidget(title(ShownText::ours(tr("Assignee"))), 0, 0);
    auto *assigneeRow = new QHBoxLayout;
    assigneeRow->addWidget(m_assignee, 1);
    assigneeRow->addWidget(m_me);
    grid->addLayout(assigneeRow, 0, 1);
    grid->addWidget(title(ShownText::ours(tr("PR"))), 1, 0);
    auto *prRow = new QHBoxLayout;
    prRow->addWidget(m_pr, 1);
    prRow->addWidget(m_prLink);
    grid->addLayout(prRow, 1, 1);
    grid->addWidget(title(ShownText::ours(tr("Labels"))), 2, 0, Qt::AlignTop);
    grid->addWidget(m_labels, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(headerMargin, headerMargin, headerMargin, headerMargin);
    header->setSpacing(8);
    header->addLayout(top);
    header->addWidget(m_title);
    header->addWidget(m_page);
    header->addLayout(review);
    header->addLayout(grid);

    // ---- tabs ----
    m_tabs = new SegmentedControl;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    QStringList labels;
    // The segments follow the order of tabs(), which lets the handler below turn a segment's index
    // back into a tab and rebuildTab() do the reverse.
    for (BetaFindingInspectorModel::Tab tab : BetaFindingInspectorModel::tabs())
        labels.append(BetaFindingInspectorModel::tabLabel(tab));
    m_tabs->setOptions(labels);
    connect(m_tabs, &SegmentedControl::activated, m_model,
        [this](int index) { m_model->setTab(BetaFindingInspectorModel::tabs().value(index)); });
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(10, 10, 10, 10);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_banner = new ErrorBanner(QStringLiteral("Pelorin/BetaFindingPanels"));
    // Repeats whatever action the model stored with its last failure.
    m_banner->setRetry([model = m_model] { model->retry(); });
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(12, 0, 12, 6);
    bannerRow->addWidget(m_banner);

    // The inspector scrolls as a whole when its pane is shorter than the header and the tabs need,
    // rather than squeezing its fields into each other; with room, it fills the pane.
    m_body = new QWidget;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_body);
    // The viewport's width is the room the pane really gives, so its resizes decide the direction
    // of the review row in eventFilter().
    m_room = scroll->viewport();
    m_room->installEventFilter(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(separatorLine());
    layout->addLayout(tabRow);
    layout->addLayout(bannerRow);
    m_contentBox = new QVBoxLayout;
    m_contentBox->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the tab pane all the height that the header, tabs and banner leave over.
    layout->addLayout(m_contentBox, 1);
    new TestingToast(m_model->toast(), this);

    // Each signal refreshes its own part of the view. Slots on one signal run in the order they
    // were connected, so on findingChanged the header is renewed before followFinding() informs
    // the tab. An error also goes to sync(), since the banner is set there.
    connect(m_model, &BetaFindingInspectorModel::findingChanged, this, &BetaFindingInspector::sync);
    connect(m_model, &BetaFindingInspectorModel::errorChanged, this, &BetaFindingInspector::sync);
    connect(m_model, &BetaFindingInspectorModel::draftsChanged, this, &BetaFindingInspector::syncDrafts);
    connect(m_model, &BetaFindingInspectorModel::fileMenuChanged, this, &BetaFindingInspector::syncFileMenu);
    connect(m_model, &BetaFindingInspectorModel::tabChanged, this, &BetaFindingInspector::rebuildTab);
    connect(m_model, &BetaFindingInspectorModel::findingChanged, this, &BetaFindingInspector::followFinding);
    // The owner's reload (Refresh, Ctrl+R, its Retry) reloads the thread too: a failed one goes.
    connect(&findings, &BetaFindingsModel::findingsLoaded, this, [this] {
        // Only the pane on show is reached, and a thread that is already loading is left to finish
        // instead of being asked twice.
        if (auto *comments = qobject_cast<BetaFindingComments *>(m_content);
            comments && comments->model().state().kind != LoadState::Kind::Loading)
            comments->model().refresh();
    });
    // Its pickers act at once; what is typed waits for Return, and is its edit. The model keeps the
    // drafts: once the finding shows what was sent, the fields hold nothing more.
    auto *held = new HeldFields(
        this, [model = m_model] { return model->holdsDraft(); }, [model = m_model] { model->syncDrafts(); },
        FieldEdits::Kinds::Text);
    // Connected after syncDrafts(), so when draftsChanged arrives the fields already show the
    // model's drafts by the time they are marked clean.
    connect(m_model, &BetaFindingInspectorModel::findingChanged, held, &HeldFields::markClean);
    connect(m_model, &BetaFindingInspectorModel::draftsChanged, held, &HeldFields::markClean);
    // The model filled its drafts and emitted its first signal in its own constructor, before
    // anything was connected here. These four calls make up for that, and the last one creates the
    // first tab pane.
    sync();
    syncDrafts();
    syncFileMenu();
    rebuildTab();
}

BetaFindingInspector::~BetaFindingInspector() = default;

// An unchanged id ends in the model. A new one resets the drafts, so text typed but not sent for
// the former finding is dropped, and the model's signals then refresh the header, the fields, the
// File menu and the tab.
void BetaFindingInspector::setFinding(const QString &findingId)
{
    m_model->setFindingId(findingId);
}

// Nothing is redrawn, because the repository is read only when a GitHub issue is filed.
void BetaFindingInspector::setProjectRepo(std::optional<Outside> repo)
{
    m_model->setProjectRepo(std::move(repo));
}

// Serves two watched objects: the viewport, whose resizes set the direction of the review row, and
// the page label, whose mouse release opens the address.
bool BetaFindingInspector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_room && event->type() == QEvent::Resize) {
        // Too narrow for the review buttons and the status picker side by side: the picker goes
        // below, and the buttons keep their natural width.
        const int needed = m_reviewLeft->sizeHint().width() + m_reviewRow->spacing()
            + m_reviewRight->sizeHint().width() + 2 * headerMargin;
        m_reviewRow->setDirection(
            m_room->width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    if (watched == m_page && event->type() == QEvent::MouseButtonRelease) {
        const BetaFinding *f = m_model->finding();
        // The address comes from the finding and not from the label, whose text may be shortened
        // for display. Without a finding or a valid link the click does nothing, but it is still
        // consumed.
        if (const std::optional<QUrl> url = f ? linkOf(f->url.wire()) : std::nullopt)
            m_app.openInBrowser(*url);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Searches the children of m_labels. Chips that sync() has dismissed lose their parent at once, so
// their buttons are not found here even before they are deleted.
QList<QToolButton *> BetaFindingInspector::labelRemoveButtons() const
{
    return m_labels->findChildren<QToolButton *>(QStringLiteral("removeLabel"));
}

// Refreshes everything drawn from the stored finding, plus the error banner. The chips come last
// because an unchanged label list returns early, so a step added after them would often be
// skipped.
void BetaFindingInspector::sync()
{
    const BetaFinding *f = m_model->finding();
    setEnabled(f != nullptr);
    // Without a finding the whole inspector is disabled and shows a default one, so the lines
    // below need no null checks.
    const BetaFinding shown = f ? *f : BetaFinding {};
    if (m_severity->text() != severityBadgeText(shown.severity)) {
        Capsule *badge = makeSeverityBadge(shown.severity, m_body);
        // replaceWidget() hands back the old layout item, which the caller has to delete. Deleting
        // the item leaves the old badge alive, so the badge is dismissed separately.
        delete m_top->replaceWidget(m_severity, badge);
        // Hidden now, or a queued show paints it until the deferred delete, at a size no layout set.
        m_severity->hide();
        m_severity->deleteLater();
        m_severity = badge;
    }
    // A category is a short word; one of the runner's own is cut so it never widens the top row.
    const Outside category(shown.categoryLabel());
    m_category->setText(category.shown(16, 1));
    // The comparison is with the text as received, so the tooltip appears only when the label
    // shows something different from it.
    const bool cut = m_category->text() != category.wire();
    m_category->setToolTip(cut ? category.toolTip() : QString());
    m_regression->setVisible(shown.isRegression);
    m_slaRow->setVisible(shown.slaBreached);
    m_upvote->setText(QString::number(shown.upvotes));
    m_title->setText(OutsideText::shownWrapped(
        shown.title.shown(), OutsideText::shownLimit, OutsideText::shownLines, OutsideText::unbrokenRun / 2));
    const std::optional<QUrl> page = linkOf(shown.url.wire());
    m_page->setText(shown.url.shown());
    m_page->setToolTip(shown.url.toolTip());
    // An address that does not parse is hidden along with its text, as a click on it could open
    // nothing.
    m_page->setVisible(page.has_value());
    // 1 and -1 are the two verdicts; any other value, 0 among them, reads as unreviewed.
    const auto [word, color] = shown.confirmed == 1
        ? std::pair(tr("Confirmed"), Theme::color(NamedColor::Green))
        : shown.confirmed == -1 ? std::pair(tr("False positive"), Theme::secondaryLabel())
                                : std::pair(tr("Unreviewed"), Theme::color(NamedColor::Orange));
    m_review->setText(word);
    setTextColor(m_review, color);
    // A status that is not in the list gives -1, which leaves the picker without a selection
    // rather than showing a wrong one.
    m_status->setCurrentIndex(int(BetaWorkflow::statuses().indexOf(shown.workflowStatus.wire())));
    m_prLink->setVisible(linkOf(shown.prLink.value_or(Outside()).wire()).has_value());

    m_banner->setMessage(m_model->error().value_or(ShownText()));
    m_banner->setVisible(m_model->error().has_value());

    // Chips follow the stored labels, in order. A chip may be the one whose button is being
    // clicked: it leaves at once and is deleted later.
    if (m_labelsShown == shown.labels && m_labelsFlow->count() > 0)
        return;
    // Reached when the labels differ, and also on the first call: the flow is then still empty,
    // and the add field has to go in even for a finding without labels.
    m_labelsShown = shown.labels;
    // takeAt() passes the layout item to the caller, and deleting it does not delete its widget.
    // The add field is skipped, so the same field, with what is typed in it, goes back in at the
    // end.
    while (QLayoutItem *item = m_labelsFlow->takeAt(0)) {
        if (QWidget *chip = item->widget(); chip && chip != m_labelField) {
            chip->hide();
            chip->setParent(nullptr);
            chip->deleteLater();
        }
        delete item;
    }
    for (const Outside &label : shown.labels) {
        auto *chip = new QWidget(m_labels);
        chip->setObjectName(QStringLiteral("labelChip"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(2);
        // A long label ends in "…" at a chip's width, whole in its tooltip, so it never widens
        // the inspector.
        auto *text = new ElidedLabel(label.shown(OutsideText::shownLimit, 1));
        QFont small = text->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        text->setFont(small);
        // Caps the width at 24 average characters; at 6 pixels each that is 144 pixels.
        text->setMaximumWidth(QFontMetrics(small).averageCharWidth() * 24);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeLabel"));
        remove->setIcon(Icons::get(QStringLiteral("xmark")));
        remove->setIconSize(QSize(8, 8));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(OutsideText::toolTip(OutsideText::sentence(QStringLiteral("Remove %1"), label)));
        // The removal goes by the label as received, since the text on the chip may be cut. The
        // lambda holds its own copy because the list it comes from ends with this call.
        connect(remove, &QToolButton::clicked, m_model,
            [model = m_model, label = label.wire()] { model->removeLabel(label); });
        row->addWidget(text);
        row->addWidget(remove);
        const QColor accent = Theme::accent();
        chip->setAttribute(Qt::WA_StyledBackground);
        // The selector names the chip, so the tint and rounded corners do not spread to the text
        // and button inside. An alpha of 31 out of 255 is about 12 percent.
        chip->setStyleSheet(
            QStringLiteral("#labelChip { background: rgba(%1, %2, %3, 31); border-radius: 9px; }")
                .arg(accent.red())
                .arg(accent.green())
                .arg(accent.blue()));
        m_labelsFlow->addWidget(chip);
    }
    m_labelsFlow->addWidget(m_labelField);
}

void BetaFindingInspector::syncDrafts()
{
    // The assignee and the link come from the runner: one too long for its field shows its start
    // read-only, where the field cut it and an edit sent the cut.
    keepStoredText(m_assignee, Outside(m_model->assigneeDraft()));
    keepStoredText(m_pr, Outside(m_model->prDraft()));
    // draftsChanged arrives at every keystroke, and setText() would move the cursor to the end, so
    // the field is written only when its text differs.
    if (m_labelField->text() != m_model->labelDraft())
        m_labelField->setText(m_model->labelDraft());
}

// Shows either the File button or the busy indicator. It runs on fileMenuChanged, which the model
// emits both when a filing starts or ends and when a project's keys change.
void BetaFindingInspector::syncFileMenu()
{
    const bool busy = m_model->busy().has_value();
    m_filing->setVisible(busy);
    m_file->setVisible(!busy);
    m_file->setEnabled(m_model->fileMenu().enabled);
}

void BetaFindingInspector::showFileMenu()
{
    // Built when opened, from the keys cache: nothing is read from the keyring here.
    const BetaFindingInspectorModel::FileMenu items = m_model->fileMenu();
    // The state is read at the click, so a filing that has begun in the meantime opens no menu.
    if (!items.enabled)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("fileMenu"));
    for (qsizetype i = 0; i < items.items.size(); ++i) {
        const BetaFindingInspectorModel::FileItem &item = items.items[i];
        QAction *action = menu.addAction(item.title);
        action->setEnabled(item.enabled);
        // Captures a copy of the item, so what is filed is the entry as it stood when the menu was
        // opened; the model checks its busy state again.
        connect(action, &QAction::triggered, m_model, [model = m_model, item] { detach(model->file(item)); });
        // Sets the first entry, GitHub, apart from the ones that depend on stored keys.
        if (i == 0)
            menu.addSeparator();
    }
    if (items.hint) {
        menu.addSeparator();
        menu.addAction(tr("Add keys in Edit Webapp → Integrations"))->setEnabled(false);
    }
    // Opens with its top left corner at the button's bottom left. exec() returns once the menu has
    // closed, which is why the menu can live on the stack.
    menu.exec(m_file->mapToGlobal(QPoint(0, m_file->height())));
}

// Swaps the pane below the tabs: the old one is kept or retired, then a kept pane for the new tab
// is reused or a fresh one built. If the pane on show already belongs to the tab, only the picker
// is set.
void BetaFindingInspector::rebuildTab()
{
    using Tab = BetaFindingInspectorModel::Tab;
    const Tab tab = m_model->tab();
    m_tabs->setCurrentIndex(int(BetaFindingInspectorModel::tabs().indexOf(tab)));
    if (m_content && m_content->property("tab").toInt() == int(tab))
        return;
    if (m_content) {
        m_contentBox->removeWidget(m_content);
        // A comment typed in the thread stays for the tab's return.
        if (!m_keptTabs.keep(m_content->property("tab").toInt(), m_content))
            m_keptTabs.retire(m_content);
    }
    if ((m_content = m_keptTabs.take(int(tab)))) {
        m_contentBox->addWidget(m_content, 1);
        // The selection may have moved while the pane was set aside, so it is brought to the
        // current finding before use. A fresh pane gets that finding from its constructor.
        followFinding();
        return;
    }
    switch (tab) {
    case Tab::Details:
        m_content = new BetaFindingDetails(m_app, m_model->finding());
        break;
    case Tab::Comments:
        m_content = new BetaFindingComments(m_app, m_model->wireId());
        break;
    case Tab::AI:
        m_content = new BetaFindingAI(m_app, m_model->finding());
        break;
    }
    // Records which tab the pane belongs to. The next rebuildTab() compares against it and uses it
    // as the key for keeping the pane.
    m_content->setProperty("tab", int(tab));
    m_contentBox->addWidget(m_content, 1);
}

// Exactly the pane on show is told, by its type; kept panes catch up when rebuildTab() brings them
// back. The finding passed on can be null, and the id empty, when the selection has no row.
void BetaFindingInspector::followFinding()
{
    // The tab stays; it is told of the new value or the new finding.
    if (auto *details = qobject_cast<BetaFindingDetails *>(m_content))
        details->setFinding(m_model->finding());
    else if (auto *ai = qobject_cast<BetaFindingAI *>(m_content))
        ai->setFinding(m_model->finding());
    else if (auto *comments = qobject_cast<BetaFindingComments *>(m_content))
        comments->setFindingId(m_model->wireId());
}

} // namespace Pelorin

#include "moc_BetaFindingInspector.cpp"
