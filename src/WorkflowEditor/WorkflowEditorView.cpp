/*
 * Draws the workflow editor around one WorkflowEditorModel: a toolbar, banners, the chosen tab's
 * pane and a popover of issues. Buttons and shortcuts call the model, and its signals come back to
 * syncState(), which compares a snapshot with what was last shown before it touches the toolbar,
 * then goes on to the tab, the banners and the popover. Questions about closing, conflicts and run
 * inputs go through m_sheets, whose callbacks hold guarded pointers because they can run after the
 * model is gone. Showing and hiding the page attaches and detaches its undo stack and tells the
 * model.
 */
#include "WorkflowEditorView.h"

#include "Shared/CountedWords.h"
#include "Shared/EditGuard.h"
#include "Shared/OutsideText.h"
#include "WFAddStepMenu.h"
#include "WFHistoryPane.h"
#include "WFInputsEditor.h"
#include "WFInspector.h"
#include "WFJSONEditor.h"
#include "WFSettingsEditor.h"
#include "WFStepOutline.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/Theme.h"
#include "WorkflowScheduleEditor.h"
#include "Workflows/WFInputsSheet.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QUndoGroup>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The editor closed while its sheet stayed: nothing was sent.
QCoro::Task<std::optional<ShownText>> editorGone()
{
    co_return ShownText::ours(QObject::tr("The run wasn't started."));
}

// Plain text, so anything like markup in a message is shown as written. The text can be selected,
// so an error can be copied.
QLabel *editorStripLabel(const ShownText &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(Theme::callout(label->font()));
    return label;
}

// Takes over the action widgets by giving them the strip as parent, so callers can make them
// without one. The object name limits the style sheet to the strip itself, away from its labels
// and buttons.
QWidget *editorStrip(const ShownText &text, const QString &symbol, const QColor &tint,
    QList<QWidget *> actions, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("strip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    inScheme(strip, [tint](QWidget *strip) {
        strip->setStyleSheet(QStringLiteral("#strip { background: %1; border-bottom: 1px solid %2; }")
                                 .arg(Theme::withAlpha(tint, 0.08).name(QColor::HexArgb),
                                     Theme::separator().name(QColor::HexArgb)));
    });
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(8);
    auto *icon = new QLabel(strip);
    icon->setPixmap(Icons::pixmap(symbol, 16, tint, strip->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(editorStripLabel(text, strip), 1);
    for (QWidget *action : actions) {
        action->setParent(strip);
        row->addWidget(action);
    }
    // bannerTexts() reads this property back, so it doesn't need to know which label in the strip
    // holds the text.
    strip->setProperty("text", text);
    return strip;
}

QPushButton *editorToolButton(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(Icons::get(symbol), text, parent);
    button->setFlat(true);
    setPointer(button);
    return button;
}

} // namespace

WFElidedLabel::WFElidedLabel(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The roomFor text is never drawn: it only widens the size hint. While the hint stays the same the
// label is repainted without a new layout, so a change from "Deploy" to "Deploy — Edited" moves
// nothing if the longer text was given as roomFor both times.
void WFElidedLabel::setText(const QString &text, const QString &roomFor)
{
    if (text == m_text && roomFor == m_roomFor)
        return;
    const QSize before = sizeHint();
    m_text = text;
    m_roomFor = roomFor;
    if (sizeHint() != before)
        updateGeometry();
    syncToolTip();
    update();
}

QString WFElidedLabel::shownText() const
{
    // The middle is cut, so both the start of a name and an ending such as " — Edited" can stay
    // readable.
    QString shown = fontMetrics().elidedText(m_text, Qt::ElideMiddle, contentsRect().width());
    // A cut that takes an isolated name's end would leave its direction marks open over the rest:
    // the isolates it took are closed where the cut begins.
    const qsizetype open = shown.count(u'\u2068') - shown.count(u'\u2069');
    // U+2068 opens an isolate and U+2069 closes it. If the cut leaves one opening mark and no
    // closing one, the count is 1, and one closing mark goes in where the shown text first departs
    // from the full text, which is just before the ellipsis. A count of zero or less needs
    // nothing.
    if (open > 0) {
        qsizetype cut = 0;
        while (cut < shown.size() && cut < m_text.size() && shown[cut] == m_text[cut])
            ++cut;
        shown.insert(cut, QString(open, u'\u2069'));
    }
    return shown;
}

QSize WFElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The larger of the two widths is taken, so a label can keep room for a text it isn't showing
    // yet.
    const int width = std::max(metrics.horizontalAdvance(m_text), metrics.horizontalAdvance(m_roomFor));
    // At small sizes an underscore is drawn below the font's descent: the line makes room for it.
    const int below
        = std::max(metrics.descent(), metrics.tightBoundingRect(QStringLiteral("_")).bottom() + 1);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added above: an underscore
    // whose last row is 3 needs 4 pixels below the baseline, even if the descent is 3.
    const QMargins margins = contentsMargins();
    return { width + margins.left() + margins.right(),
        metrics.ascent() + below + margins.top() + margins.bottom() };
}

// Lets a layout squeeze the label to about eight average characters, but never asks for more than
// the full hint. With an average width of 7 and no margins the least is 56, while a text 21 wide
// keeps its 21.
QSize WFElidedLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const QMargins margins = contentsMargins();
    const int least = fontMetrics().averageCharWidth() * 8 + margins.left() + margins.right();
    return { std::min(hint.width(), least), hint.height() };
}

void WFElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText());
}

// The width decides whether the text is cut, and with it whether a tool tip is needed.
void WFElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncToolTip();
}

void WFElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font or style changes the metrics behind both the size hint and the place of the cut.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        syncToolTip();
    }
}

// Offers the full text only while it is cut. The tool tip is set only when it differs, as Qt sends
// the widget an event for each call.
void WFElidedLabel::syncToolTip()
{
    const QString tip = shownText() == m_text ? QString() : OutsideText::toolTip(m_text);
    if (toolTip() != tip)
        setToolTip(tip);
}

WorkflowEditorView::WorkflowEditorView(WorkflowLibrary &library, WFRunnerLink runner, WFEditorSeed seed,
    WorkflowEditorModel::Callbacks callbacks, SheetPresenter &sheets, QWidget *parent)
    : QWidget(parent)
    , m_model(new WorkflowEditorModel(
          library, runner, std::move(seed), std::move(callbacks), Clock::system(), this))
    , m_sheets(&sheets)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    inScheme(line, [](QFrame *line) {
        line->setStyleSheet(QStringLiteral("color: %1").arg(Theme::separator().name(QColor::HexArgb)));
    });
    column->addWidget(line);

    // The order in which pages are added is what syncState() selects by: 0 is loading, 1 is the
    // load error, 2 is the editor itself. A page put in between would shift those numbers.
    m_pages = new QStackedWidget(this);
    auto *loading = new QLabel(QStringLiteral("Loading…"), m_pages);
    loading->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(loading);
    auto *failed = new QWidget(m_pages);
    auto *failedColumn = new QVBoxLayout(failed);
    auto *failedTitle = new QLabel(QStringLiteral("Couldn't open workflow"), failed);
    QFont f = failedTitle->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    failedTitle->setFont(f);
    m_loadError = new QLabel(failed);
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    auto *retry = new QPushButton(QStringLiteral("Try Again"), failed);
    auto *back = new QPushButton(QStringLiteral("Back"), failed);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(back);
    buttons->addStretch();
    failedColumn->addStretch();
    failedColumn->addWidget(failedTitle, 0, Qt::AlignHCenter);
    failedColumn->addWidget(m_loadError);
    failedColumn->addLayout(buttons);
    failedColumn->addStretch();
    m_pages->addWidget(failed);
    m_body = new QWidget(m_pages);
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    // The banners have a layout of their own above the tab's pane, so syncBanners() can empty and
    // refill it without disturbing the pane.
    m_banners = new QVBoxLayout;
    m_banners->setSpacing(0);
    bodyColumn->addLayout(m_banners);
    m_contentHost = new QVBoxLayout;
    bodyColumn->addLayout(m_contentHost, 1);
    m_pages->addWidget(m_body);
    column->addWidget(m_pages, 1);
    connect(retry, &QPushButton::clicked, this, [this] { detach(m_model->load()); });
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_model->dirty())
            askToClose();
        else
            m_model->back();
    });

    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> action) {
        // With this context a shortcut works only while the focus is in the editor or one of its
        // children, so the same keys stay free elsewhere in the window.
        auto *s = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        // A shortcut doesn't pass through the toolbar button, so the button's disabled state
        // wouldn't stop it: the condition is asked again here, as it is for running.
        if (m_model->canSave())
            detach(m_model->save(false));
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
        if (m_model->canRun())
            m_model->startRun();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), [this] {
        if (m_model->tab() == WFEditorTab::Steps)
            m_model->setShowInspector(!m_model->showInspector());
    });

    // A new document is always followed by its issues: the toolbar follows both at once.
    connect(m_model, &WorkflowEditorModel::stateChanged, this, &WorkflowEditorView::syncState);
    connect(m_model, &WorkflowEditorModel::issuesChanged, this, &WorkflowEditorView::syncState);
    connect(m_model, &WorkflowEditorModel::closeConfirmationRequested, this, &WorkflowEditorView::askToClose);
    connect(m_model, &WorkflowEditorModel::conflictChanged, this, &WorkflowEditorView::showConflict);
    connect(m_model, &WorkflowEditorModel::inputsRequested, this, &WorkflowEditorView::showInputsSheet);
    // Fills the toolbar and picks the first page without waiting for a signal from the model.
    syncState();
}

// The model is a child of this widget, and Qt deletes children after this body has run, so it can
// still be used here. Its undo stack is taken out of use first, so the window's group isn't left
// with it as the active one.
WorkflowEditorView::~WorkflowEditorView()
{
    attachUndo(false);
    m_model->disappear();
}

QWidget *WorkflowEditorView::buildToolbar()
{
    // Two rows: the title and the actions, then the tabs. In one row the six tabs and the actions
    // left the title a few letters and the tabs slivers at the smallest window.
    auto *bar = new QWidget(this);
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(10, 6, 10, 6);
    rows->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    rows->addLayout(row);
    auto *back = editorToolButton(QStringLiteral("Workflows"), QStringLiteral("chevron.backward"), bar);
    back->setToolTip(QStringLiteral("Back to the workflow library"));
    connect(back, &QPushButton::clicked, this, [this] { m_model->back(); });
    row->addWidget(back, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new WFElidedLabel(bar);
    QFont f = m_title->font();
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_subtitle = new WFElidedLabel(bar);
    QFont small = m_subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_subtitle->setFont(small);
    inScheme(m_subtitle, [](WFElidedLabel *label) {
        label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    });
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_tabs = new SegmentedControl(bar);
    QStringList titlesOfTabs;
    for (WFEditorTab tab : WFEditorTabs::all())
        titlesOfTabs.append(WFEditorTabs::title(tab));
    m_tabs->setOptions(titlesOfTabs);
    m_tabs->setToolTip(QStringLiteral("Section"));
    connect(m_tabs, &SegmentedControl::activated, this, [this](int index) {
        // An index outside the list falls back to the Steps tab.
        const WFEditorTab tab = WFEditorTabs::all().value(index, WFEditorTab::Steps);
        // The tab's pane goes with the tab: an edit it holds asks first.
        QPointer self(this);
        // This may be called later, once a question about the open edit has been answered, so it
        // checks that the view still exists.
        const auto choose = [self, tab] {
            if (self)
                self->m_model->setTab(tab);
        };
        EditGuard *edits = EditGuard::of(this);
        // With no guard or no pane there is no edit to ask about, and the tab changes at once.
        if (!edits || !m_tabContent)
            choose();
        else if (!edits->leave(EditGuard::Scope::within(m_tabContent), choose))
            m_tabs->setCurrentIndex(int(WFEditorTabs::all().indexOf(m_model->tab()))); // it asks
    });
    rows->addWidget(m_tabs, 0, Qt::AlignHCenter);
    m_addStep = new WFAddStepMenu(
        QStringLiteral("Add Step"), [this](const QString &type) { m_model->insertAfterSelection(type); },
        bar);
    m_issues = editorToolButton(QStringLiteral("Validate"), QStringLiteral("checkmark.seal"), bar);
    m_issues->setToolTip(QStringLiteral("Show problems and run the runner's schema check"));
    connect(
        m_issues, &QPushButton::clicked, this, [this] { m_model->setShowIssues(!m_model->showIssues()); });
    m_run = editorToolButton(QStringLiteral("Run"), QStringLiteral("play.fill"), bar);
    m_run->setToolTip(QStringLiteral("Run this version of the workflow (Ctrl+Return)"));
    connect(m_run, &QPushButton::clicked, this, [this] { m_model->startRun(); });
    m_save = editorToolButton(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"), bar);
    m_save->setToolTip(QStringLiteral("Save to the library and record a version (Ctrl+S)"));
    connect(m_save, &QPushButton::clicked, this, [this] { detach(m_model->save(false)); });
    m_inspectorToggle = editorToolButton(QStringLiteral("Inspector"), QStringLiteral("sidebar.right"), bar);
    m_inspectorToggle->setToolTip(QStringLiteral("Show or hide the step inspector (Ctrl+Alt+I)"));
    connect(m_inspectorToggle, &QPushButton::clicked, this,
        [this] { m_model->setShowInspector(!m_model->showInspector()); });
    // The actions beside the titles while both fit on one line, else on rows of their own under
    // them: at the smallest window the name and its subtitle are read whole.
    row->addLayout(headerRow(titles, { m_addStep, m_issues, m_run, m_save, m_inspectorToggle }), 1);
    // Add Step and Inspector belong to the Steps tab; elsewhere their room stays, so the toolbar
    // (and the window's sidebar) keeps its width when the tab changes.
    for (QWidget *stepsOnly : std::initializer_list<QWidget *> { m_addStep, m_inspectorToggle }) {
        // Qt gives a hidden widget no room in its layout unless its size policy says to retain it.
        QSizePolicy policy = stepsOnly->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        stepsOnly->setSizePolicy(policy);
    }
    return bar;
}

// Takes the toolbar's full text, not the cut one, so the " — Edited" ending is part of it.
QString WorkflowEditorView::windowTitleText() const
{
    return m_title->text();
}

// setIcon repaints the button and lays out its row again, even for the same icon: the toolbar
// follows every edit, so only a new symbol is set. What each button shows is the view's own state,
// not a dynamic property of the button, which is looked up by name.
void WorkflowEditorView::setSymbol(
    QAbstractButton *button, ShownSymbol &shown, const QString &symbol, const QColor &tint)
{
    // The separate flag tells "no tint" from a fully transparent colour, as both give 0 for the
    // colour value.
    const ShownSymbol next { symbol, tint.isValid() ? tint.rgba() : 0, tint.isValid() };
    if (shown == next)
        return;
    shown = next;
    button->setIcon(Icons::get(symbol, tint));
}

// The issues button keeps one width from "Validate" to "99 Issues" (a width per digit count beyond):
// a new count repaints the button, not the toolbar laid out again around it. The size is fixed, not
// only its least width: Qt lays out the parents of a button whose text or icon changes, up to the
// main window, unless the button's size cannot change.
void WorkflowEditorView::holdIssuesWidth(int errors)
{
    // Call this after the button's text and icon are set: both are part of the key, and a call
    // before them would measure the old look.
    QPushButton *button = m_issues;
    // Measured once per text, digits, icon and font: each measure shapes three texts.
    const IssuesHeld held { std::max<qsizetype>(2, QString::number(errors).size()), button->icon().cacheKey(),
        button->font(), button->text() };
    if (m_issuesHeld == held)
        return;
    m_issuesHeld = held;
    // An edit and its undo toggle the count: the sizes of the last few are kept.
    static QList<std::pair<IssuesHeld, QSize>> sizes;
    auto found = std::find_if(sizes.cbegin(), sizes.cend(),
        [&](const std::pair<IssuesHeld, QSize> &kept) { return kept.first == held; });
    if (found == sizes.cend()) {
        // The button's own hint for its widest texts: a short one ("1 Issue") takes the style's
        // least width, so its hint less its text is no measure of the others.
        const QString shown = button->text();
        QSize size;
        const QString widest[] = { QStringLiteral("Validate"), QString(held.digits, u'8') + u" Issues" };
        for (const QString &text : widest) {
            // The button's text is changed only to ask for its hint, and the real one is put back
            // below before the size is set.
            button->setText(text);
            size = size.expandedTo(button->sizeHint());
        }
        button->setText(shown);
        // Emptied as a whole at 64 entries, which keeps the list bounded. A size that is needed
        // again is simply measured again.
        if (sizes.size() >= 64)
            sizes.clear();
        sizes.append({ held, size });
        // Appending can move the list's storage, so the iterator is taken anew and not reused from
        // the search.
        found = sizes.cend() - 1;
    }
    if (button->minimumSize() != found->second || button->maximumSize() != found->second)
        button->setFixedSize(found->second);
}

void WorkflowEditorView::syncState()
{
    const bool loaded = m_model->loaded();
    // One snapshot holds everything the toolbar depends on. A new toolbar element that follows the
    // model needs its value in here, or a change to that value alone would be skipped by the
    // comparison below.
    const ToolbarShown shown { loaded, m_model->loadError(), m_model->title(), m_model->dirty(),
        m_model->subtitle(), m_model->tab(), loaded ? m_model->shownErrorCount() : 0, m_model->canRun(),
        m_model->canSave(), m_model->saving() };
    // An edit tells of its issues, then of the model's state: the second finds the bar as it is.
    if (shown != m_toolbarShown) {
        m_toolbarShown = shown;
        // A loaded document wins over a load error, so the error page appears only when there is
        // nothing to edit.
        m_pages->setCurrentIndex(loaded ? 2 : (shown.loadError ? 1 : 0));
        if (shown.loadError)
            m_loadError->setText(*shown.loadError);
        // Room for " — Edited" from the start: the first edit does not move the tabs.
        const QString edited = OutsideText::sentence(QStringLiteral("%1 — Edited"), shown.title);
        m_title->setText(shown.dirty ? edited : shown.title.shown(), edited);
        m_subtitle->setText(shown.subtitle);
        const bool steps = shown.tab == WFEditorTab::Steps;
        m_tabs->setEnabled(loaded);
        m_addStep->setVisible(steps);
        m_addStep->setEnabled(loaded);
        m_inspectorToggle->setVisible(steps);
        const int errors = shown.errors;
        // No errors gives "Validate", one gives "1 Issue" and three give "3 Issues". Before
        // loading the count is taken as 0.
        m_issues->setText(errors < 1 ? QStringLiteral("Validate") : counted(errors, u"Issue", u"Issues"));
        setSymbol(m_issues, m_issuesSymbol,
            errors < 1 ? QStringLiteral("checkmark.seal") : QStringLiteral("exclamationmark.triangle.fill"),
            errors < 1 ? QColor() : QColor(0xF0, 0x8C, 0x1A));
        // Has to follow the text and the symbol set above, as the held size is looked up by both.
        holdIssuesWidth(errors);
        m_issues->setEnabled(loaded);
        m_run->setEnabled(shown.canRun);
        m_save->setEnabled(shown.canSave);
        setSymbol(m_save, m_saveSymbol,
            shown.saving ? QStringLiteral("arrow.triangle.2.circlepath")
                         : QStringLiteral("square.and.arrow.down"));
    }
    // Always: a click on a tab the model did not take is put back.
    m_tabs->setCurrentIndex(int(WFEditorTabs::all().indexOf(shown.tab)));
    // The panes are built on the model's document, so none is made before it has loaded.
    if (loaded)
        syncTab();
    // These two run even when the toolbar is unchanged, since banners and the popover depend on
    // state the snapshot doesn't hold. Each does its own check for whether there is work to do.
    syncBanners();
    showIssuesPopover();
}

void WorkflowEditorView::syncTab()
{
    const WFEditorTab tab = m_model->tab();
    // The same tab keeps its pane, and with it the pane's focus and scroll position. Only the
    // inspector's visibility has to follow the model.
    if (m_tabBuilt && tab == m_shownTab) {
        if (m_inspectorColumn)
            m_inspectorColumn->setVisible(m_model->showInspector());
        return;
    }
    // A tab's pane is made when it is shown and dropped when another is chosen.
    if (m_tabContent) {
        m_contentHost->removeWidget(m_tabContent);
        // The call that leads here may have started in a widget of this pane, such as a button
        // that switches tabs. Deleting it later lets that handler return first, and hiding it
        // keeps it off the screen until then.
        m_tabContent->deleteLater();
        m_tabContent->hide();
    }
    // The inspector was a child of the pane just dropped. Left set, the pointer would be used
    // after the deletion by the next call on another tab.
    m_inspectorColumn = nullptr;
    m_shownTab = tab;
    m_tabBuilt = true;
    switch (tab) {
    case WFEditorTab::Steps: {
        auto *split = new FitSplitter(m_body);
        split->addWidget(new WFStepOutline(*m_model, split));
        auto *inspector = new WFInspector(*m_model, split);
        inspector->setMinimumWidth(300);
        inspector->setMaximumWidth(520);
        split->addWidget(inspector);
        // Spare width goes to the outline, while the inspector stays between 300 and 520.
        split->setStretchFactor(0, 1);
        split->setSizes({ 600, 360 });
        m_inspectorColumn = inspector;
        inspector->setVisible(m_model->showInspector());
        m_tabContent = split;
        break;
    }
    case WFEditorTab::Inputs:
        m_tabContent = new WFInputsEditor(*m_model, m_body);
        break;
    case WFEditorTab::Settings:
        m_tabContent = new WFSettingsEditor(*m_model, m_sheets.presenter(), m_body);
        break;
    case WFEditorTab::JSON:
        m_tabContent = new WFJSONEditor(*m_model, m_body);
        break;
    case WFEditorTab::History:
        m_tabContent = new WFHistoryPane(*m_model, m_sheets.presenter(), m_body);
        break;
    case WFEditorTab::Schedule:
        m_tabContent = new WorkflowScheduleEditor(*m_model, m_sheets.presenter(), Clock::system(), m_body);
        break;
    }
    // The editor asks for the same width whichever tab shows: a tab's own minimum would move the
    // window's sidebar each time the tab changes.
    QSizePolicy policy = m_tabContent->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_tabContent->setSizePolicy(policy);
    m_contentHost->addWidget(m_tabContent, 1);
}

// Gives the strips' texts from top to bottom, one to a line, and an empty string when there are
// none.
QString WorkflowEditorView::bannerTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_banners->count(); ++i) {
        if (QWidget *strip = m_banners->itemAt(i)->widget())
            texts.append(strip->property("text").toString());
    }
    return texts.join(u'\n');
}

void WorkflowEditorView::syncBanners()
{
    // The strips are rebuilt only when what they say changes, not on every edit.
    const auto message = m_model->message();
    // The draft strip is left out on the JSON tab itself, where the edits are in view. Changing
    // tabs therefore changes this snapshot and rebuilds the strips.
    const BannersShown shown { m_model->jsonDraft() && m_model->tab() != WFEditorTab::JSON,
        m_model->restoredDraft(), message };
    if (shown == m_bannersShown)
        return;
    m_bannersShown = shown;
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The widget goes later because the click being handled may come from a button in
    // that very strip, such as Discard.
    while (QLayoutItem *item = m_banners->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto button = [this](const QString &text, std::function<void()> action) {
        // Made without a parent: editorStrip() gives it one, so a button from here has to be
        // passed on to a strip.
        auto *b = new QPushButton(text);
        b->setFlat(true);
        setPointer(b);
        connect(b, &QPushButton::clicked, this, std::move(action));
        return b;
    };
    if (m_model->jsonDraft() && m_model->tab() != WFEditorTab::JSON)
        m_banners->addWidget(
            editorStrip(ShownText::ours(QStringLiteral("The JSON tab has edits that aren't applied yet.")),
                QStringLiteral("curlybraces"), QColor(0xF0, 0x8C, 0x1A),
                { button(QStringLiteral("Show"), [this] { m_model->setTab(WFEditorTab::JSON); }),
                    button(QStringLiteral("Discard"), [this] { m_model->setJsonDraft(std::nullopt); }) },
                m_body));
    if (m_model->restoredDraft())
        m_banners->addWidget(
            editorStrip(ShownText::ours(QStringLiteral("Restored unsaved changes from earlier.")),
                QStringLiteral("arrow.uturn.backward.circle"), Theme::accent(),
                { button(QStringLiteral("Discard"), [this] { m_model->discardRestoredDraft(); }) }, m_body));
    // Added last, so the message stands nearest to the pane, below the strips about drafts.
    if (message) {
        auto *close = new QToolButton;
        close->setIcon(Icons::get(QStringLiteral("xmark")));
        close->setAutoRaise(true);
        setPointer(close);
        connect(close, &QToolButton::clicked, this, [this] { m_model->setMessage(std::nullopt); });
        m_banners->addWidget(editorStrip(message->text,
            message->isError ? QStringLiteral("exclamationmark.triangle.fill")
                             : QStringLiteral("checkmark.circle.fill"),
            message->isError ? QColor(0xF0, 0x8C, 0x1A) : QColor(0x2E, 0xA0, 0x43), { close }, m_body));
    }
}

void WorkflowEditorView::showIssuesPopover()
{
    // The popover is a window of its own and wouldn't vanish with the page, so it is closed when
    // the view isn't visible, even if the model still asks for it.
    if (!m_model->showIssues() || !isVisible()) {
        if (m_popover)
            m_popover->close();
        return;
    }
    // An open popover is refreshed where it stands, so a new list of issues doesn't make it jump.
    if (m_popover) {
        m_popover->sync();
        return;
    }
    m_popover = new WFIssuesPopover(*m_model, this);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    // The rows have to be there before the size is adjusted, and the size before the move, which
    // uses the popover's width.
    m_popover->sync();
    m_popover->adjustSize();
    // Lines up the right edges just under the button: with a button 110 wide and a popover 400
    // wide, the left edge goes to 110 - 400 = -290 relative to the button.
    m_popover->move(
        m_issues->mapToGlobal(QPoint(m_issues->width() - m_popover->width(), m_issues->height())));
    m_popover->show();
}

// ---- the issues popover ----

namespace {

// A row's look: the severity symbol, then the message over its step, as one flat button.
class IssueRowButton final : public QPushButton
{
public:
    IssueRowButton(const WFIssue &issue, int width, QWidget *parent)
        : QPushButton(parent)
    {
        setFlat(true);
        setPointer(this);
        setAccessibleName(issue.message.shown());
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        row->setSpacing(6);
        const auto [symbol, tint] = issue.severity == WFIssue::Severity::Error
            ? std::pair(QStringLiteral("xmark.octagon.fill"), QColor(0xE0, 0x3E, 0x3E))
            : issue.severity == WFIssue::Severity::Warning
            ? std::pair(QStringLiteral("exclamationmark.triangle.fill"), QColor(0xF0, 0x8C, 0x1A))
            : std::pair(QStringLiteral("info.circle"), Theme::secondaryLabel());
        auto *icon = new QLabel(this);
        icon->setPixmap(Icons::pixmap(symbol, 14, tint, devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *message = new QLabel(issue.message.wrapped(), this);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        // A wrapped label needs a known width before it can tell its height. Margins of 6 on each
        // side, the 14 wide icon and the spacing of 6 come to 32, which fits in the 40 taken off.
        message->setFixedWidth(width - 40);
        texts->addWidget(message);
        // An issue about the workflow as a whole has no step, and its row is only the message.
        if (issue.path) {
            auto *step = new QLabel(QStringLiteral("Step ") + issue.path->label(), this);
            step->setTextFormat(Qt::PlainText);
            QFont caption = step->font();
            caption.setPointSizeF(caption.pointSizeF() * 0.85);
            step->setFont(caption);
            inScheme(step, [](QLabel *step) {
                step->setStyleSheet(
                    QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
            });
            texts->addWidget(step);
        }
        row->addLayout(texts, 1);
        // Labels would otherwise be what the mouse finds, and the row wouldn't react as one
        // button. This comes last, so that it reaches every label made above.
        for (QLabel *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A push button works out its hint from its own text and icon, which are empty here, so the
    // size has to come from the layout.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

} // namespace

WFIssuesPopover::WFIssuesPopover(WorkflowEditorModel &model, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_model(&model)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(400);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Problems"), this);
    title->setTextFormat(Qt::PlainText);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    m_check = new QPushButton(QStringLiteral("Check with Runner"), this);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_check);
    column->addLayout(header);
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_model)
            detach(m_model->validateOnServer());
    });
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(scroll);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    scroll->setWidget(content);
    scroll->setMaximumHeight(360);
    column->addWidget(scroll);
}

void WFIssuesPopover::sync()
{
    if (!m_model)
        return;
    const bool validating = m_model->validating();
    m_check->setText(validating ? QStringLiteral("Checking…") : QStringLiteral("Check with Runner"));
    m_check->setEnabled(!validating);
    const QList<WFIssue> &issues = m_model->shownIssues();
    // The m_filled flag matters for the first call with no issues: the list would equal the empty
    // m_shown, and the "No problems found." row would never be added.
    if (m_filled && issues == m_shown)
        return;
    m_filled = true;
    m_shown = issues;
    // The rows are about to be deleted, so the list of pointers to them is emptied first.
    m_rows.clear();
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QWidget *content = m_list->parentWidget();
    if (issues.isEmpty()) {
        auto *ok = new QWidget(content);
        auto *row = new QHBoxLayout(ok);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *icon = new QLabel(ok);
        icon->setPixmap(Icons::pixmap(
            QStringLiteral("checkmark.circle.fill"), 14, QColor(0x2E, 0xA0, 0x43), devicePixelRatioF()));
        auto *text = new QLabel(QStringLiteral("No problems found."), ok);
        text->setObjectName(QStringLiteral("noProblems"));
        text->setStyleSheet(QStringLiteral("color: #2EA043"));
        row->addWidget(icon);
        row->addWidget(text, 1);
        m_list->addWidget(ok);
    }
    QPointer<WorkflowEditorModel> model = m_model;
    // A row is as wide as the list with its scroll bar shown: a long list (a long message's many
    // lines) brings the bar in, and a row wider than what it leaves would scroll sideways.
    auto *scroll = qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget());
    // 28 is the column's margin of 14 on both sides. At a width of 400 with a scroll bar 16 wide,
    // a row gets 400 - 28 - 16 = 356, and its message 316.
    const int rowWidth = width() - 28
        - (scroll ? scroll->style()->pixelMetric(
               QStyle::PM_ScrollBarExtent, nullptr, scroll->verticalScrollBar())
                  : 0);
    for (const WFIssue &issue : issues) {
        auto *button = new IssueRowButton(issue, rowWidth, content);
        // The issue is captured by value: opening it may change the model's list, and a reference
        // into that list might not last.
        connect(button, &QPushButton::clicked, this, [this, model, issue] {
            if (model)
                model->openIssue(issue); // clears showIssues, which closes the popover
            close();
        });
        m_list->addWidget(button);
        m_rows.append(button);
    }
    // Takes up the spare height, so a few short rows stay together at the top.
    m_list->addStretch();
    // The list's height, up to the scroll area's limit.
    content->adjustSize();
    // Content 120 high gives a list of 120, while content 900 high stops at 360 and scrolls. The
    // limit is the same as the maximum set in the constructor and has to change with it.
    if (scroll)
        scroll->setMinimumHeight(std::min(360, content->sizeHint().height()));
    adjustSize();
}

// Tells the model however the popover was closed. Otherwise it would still count the issues as
// shown, and the next click on the toolbar button would turn them off, not on.
void WFIssuesPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_model)
        m_model->setShowIssues(false);
}

void WorkflowEditorView::askToClose()
{
    QPointer<WorkflowEditorModel> model(m_model);
    // The question is put together inside the callback, so its title and wording come from the
    // model as it is then. If the model is gone, the question comes back without answers.
    m_sheets.ask(QStringLiteral("close"), [model] {
        WFEditorSheets::Question question;
        if (!model)
            return question;
        question.title = ShownText::ours(QStringLiteral("Save changes"));
        question.text = OutsideText::sentence(QStringLiteral("Save changes to “%1”?"), model->title());
        question.informative = model->closeMessage();
        question.answers = {
            { QStringLiteral("Save"), QMessageBox::AcceptRole,
                [model] {
                    if (model)
                        detach(model->saveAndClose());
                } },
            { QStringLiteral("Don't Save"), QMessageBox::DestructiveRole,
                [model] {
                    if (model)
                        model->closeWithoutSaving();
                } },
            { QStringLiteral("Cancel"), QMessageBox::RejectRole, {} },
        };
        // An index into the answers above, so Save has to stay first for it to be the default.
        question.defaultAnswer = 0;
        return question;
    });
}

void WorkflowEditorView::showConflict()
{
    // A new conflict replaces the one asked about; a cleared one takes its sheet away.
    m_sheets.withdraw(QStringLiteral("conflict"));
    if (!m_model->conflict())
        return;
    QPointer<WorkflowEditorModel> model(m_model);
    const auto clear = [model] {
        if (model)
            model->clearConflict();
    };
    m_sheets.ask(
        QStringLiteral("conflict"),
        [model] {
            WFEditorSheets::Question question;
            // Read again here and not captured, since the conflict may have been settled before
            // the question is built.
            const auto conflict = model ? model->conflict() : std::nullopt;
            if (!conflict)
                return question;
            const bool idInUse = conflict->kind == WorkflowLibrary::SaveError::Kind::IdInUse;
            question.title = model->conflictTitle();
            question.text = model->conflictTitle();
            question.informative = model->conflictMessage();
            // Reloading makes sense only if this workflow changed on disk and that version could
            // be read. When the id belongs to another workflow, loading that one would replace the
            // document being edited.
            if (!idInUse && conflict->current) {
                question.answers.append({ QStringLiteral("Reload from Disk"), QMessageBox::DestructiveRole,
                    [model, disk = *conflict->current] {
                        if (!model)
                            return;
                        model->clearConflict();
                        model->reloadFromDisk(disk);
                    } });
            }
            question.answers.append({ idInUse ? QStringLiteral("Replace It") : QStringLiteral("Overwrite"),
                idInUse ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole, [model] {
                    if (!model)
                        return;
                    // Cleared before the save starts, so that a conflict this save reports isn't
                    // wiped by its own answer.
                    model->clearConflict();
                    detach(model->save(true));
                } });
            question.answers.append({ QStringLiteral("Cancel"), QMessageBox::RejectRole, {} });
            return question;
        },
        clear);
}

void WorkflowEditorView::showInputsSheet()
{
    QPointer<WorkflowEditorModel> model(m_model);
    // What was typed outlives a sheet an approval puts back in line: it returns as it was left.
    auto typed = std::make_shared<QHash<qsizetype, Outside>>();
    m_sheets.present(
        QStringLiteral("inputs"),
        [model, typed](QWidget *parent) -> QDialog * {
            if (!model)
                return nullptr;
            auto *sheet = new WFInputsSheet(
                model->title(), model->declaredInputs(),
                [model](JSONValue values) -> QCoro::Task<std::optional<ShownText>> {
                    // The sheet can outlast the editor. Its run then answers with a text saying
                    // that nothing was started, where an empty result would carry no such word.
                    if (!model)
                        return editorGone();
                    return model->run(std::move(values));
                },
                parent);
            WFInputsSheetModel &values = sheet->model();
            // Restored before the connection below is made: its handler writes to the same hash
            // this loop is reading.
            for (auto it = typed->cbegin(); it != typed->cend(); ++it)
                values.setText(it.key(), it.value());
            // The reference to the sheet's model is held only as long as the sheet lives, because
            // the sheet is the connection's context and Qt drops the connection with it.
            QObject::connect(&values, &WFInputsSheetModel::changed, sheet, [typed, &values] {
                // Any change copies all the inputs, so the hash is complete whichever field was
                // edited.
                for (qsizetype i = 0; i < values.inputs().size(); ++i)
                    typed->insert(i, values.text(i));
            });
            return sheet;
        },
        {}, this);
}

void WorkflowEditorView::attachUndo(bool active)
{
    QWidget *top = window();
    // The group is looked for among the window's direct children only. Without one there is
    // nothing to attach to, and the editor's stack just isn't made active anywhere.
    auto *group = top ? top->findChild<QUndoGroup *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!group)
        return;
    if (active) {
        // A page can be shown many times, and the stack should be in the group once.
        if (!group->stacks().contains(m_model->undoStack()))
            group->addStack(m_model->undoStack());
        group->setActiveStack(m_model->undoStack());
    } else if (group->activeStack() == m_model->undoStack()) {
        group->setActiveStack(nullptr);
    }
}

// A minimised or restored window is not the page leaving the screen: its edits stay in place.
void WorkflowEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks events that come from the window system as spontaneous. Showing the page from
    // within the application isn't one, and only that counts as appearing.
    if (event->spontaneous())
        return;
    attachUndo(true);
    m_model->appear();
}

// Mirrors showEvent(). The destructor makes the same two calls, so for a page that is hidden and
// then destroyed they run twice and have to tolerate that.
void WorkflowEditorView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    attachUndo(false);
    m_model->disappear();
}

} // namespace Pelorin

#include "moc_WorkflowEditorView.cpp"
