/*
 * Builds the workflow list's widgets once and from then on only refreshes them from the page
 * model. User actions go to the model, or to the callbacks in `Actions`, and do not touch the
 * other widgets; the model's change signals then run the sync methods, which read the new state
 * back. The constructor therefore has a fixed order: build the strips, the header, the filter bar
 * and the table area, connect the signals, then run each sync once. The two guards against echoes
 * are the flag around the project picker's refill and the text comparison for the search field.
 */
#include "WorkflowsLibraryPane.h"

#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "WorkflowsPageModel.h"
#include "WorkflowsTableView.h"

#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The line has no parent yet; the layout it is added to gives it one. Only the vertical line gets
// a fixed height, so it stays a short divider between controls while the horizontal one spans the
// bar.
QFrame *paneLine(Qt::Orientation orientation)
{
    auto *line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    if (orientation == Qt::Vertical)
        line->setFixedHeight(16);
    return line;
}

// An empty tip sets no tooltip here: Export gets its own from syncToolbar(), because it depends on
// the selection, and the folder button gets one in header().
QToolButton *toolbarButton(const QString &text, const QString &symbol, const QString &tip)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

// The "no content" look: a large symbol, a title, a description and optional buttons.
QWidget *unavailable(const QString &symbol, const QString &title, const QString &description,
    const QList<QPushButton *> &buttons = {})
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setSpacing(8);
    // This stretch and the equal one at the end keep the content centred vertically whatever the
    // page's height.
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), page->devicePixelRatioF()));
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    // emptyTitle() finds the heading by this object name, so the two must change together.
    heading->setObjectName(QStringLiteral("title"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    auto *text = new QLabel(description);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(420);
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    // Without buttons no row is made, so the column has no extra spacing under the description.
    // Adding a button to the row also makes it a child of the page.
    if (!buttons.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (QPushButton *button : buttons)
            row->addWidget(button);
        row->addStretch();
        column->addLayout(row);
    }
    column->addStretch(1);
    return page;
}

// Hands out a function instead of a colour: the strip calls it whenever it paints, so a theme
// change is picked up without a new setContent().
std::function<QColor()> orange()
{
    return [] { return Theme::color(NamedColor::Orange); };
}

} // namespace

// --- Strip ----------------------------------------------------------------------------------------

WFStrip::WFStrip(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel)
    , m_text(new QLabel)
    , m_actions(new QHBoxLayout)
{
    auto *row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the top one to make up for the separator that
    // paintEvent() draws on the last pixel row.
    row->setContentsMargins(12, 7, 12, 8);
    row->setSpacing(8);
    // Messages can carry workflow, project and file names; plain text keeps markup in them from
    // being interpreted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(Theme::callout(font()));
    // Caps the label at two lines of its own font, which must be set first. With a line spacing of
    // 17 the limit is 17 * 2 + 2 = 36 pixels.
    m_text->setMaximumHeight(QFontMetrics(m_text->font()).lineSpacing() * 2 + 2);
    m_actions->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    row->addLayout(m_actions);
}

// The symbol and tint are stored, not just applied, because the icon and the background are drawn
// again later. update() is needed for the background: changing the labels does not repaint the
// strip's whole area.
void WFStrip::setContent(const ShownText &text, const QString &symbol, std::function<QColor()> tint)
{
    m_text->setText(text);
    m_symbol = symbol;
    m_tint = std::move(tint);
    refreshIcon();
    update();
}

// Does nothing until setContent() has supplied a tint, since palette changes can reach the strip
// before it has any content.
void WFStrip::refreshIcon()
{
    if (m_tint)
        m_icon->setPixmap(Icons::pixmap(m_symbol, 16, m_tint(), devicePixelRatioF()));
}

// The tint is asked for at each paint and laid down first, so the separator stays at full strength
// on top of it.
void WFStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_tint)
        painter.fillRect(rect(), Theme::withAlpha(m_tint(), 0.08));
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator());
}

// The icon's colour is baked into its pixmap, so it has to be rendered again when the palette
// changes; the background follows through the repaint.
void WFStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcon();
    QWidget::changeEvent(event);
}

// --- Chip -----------------------------------------------------------------------------------------

WFTagChip::WFTagChip(const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    // The label lives in the button's own text, which sizeHint() and paintEvent() both read. The
    // selected state is fixed for the chip's lifetime: syncChips() makes new chips instead of
    // switching old ones.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measuring and drawing share this font; if they used different ones the label would be cut off or
// sit in a chip of the wrong width.
QFont WFTagChip::chipFont() const
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setWeight(QFont::Medium);
    return f;
}

QSize WFTagChip::sizeHint() const
{
    // Leaves 8 pixels at each side and 3 above and below. A label 50 wide and 14 high gives a chip
    // of 66 by 20.
    const QFontMetrics metrics(chipFont());
    return { metrics.horizontalAdvance(text()) + 16, metrics.height() + 6 };
}

void WFTagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of half the height makes the ends full half circles: 10 for a chip 20 high.
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(path, m_selected ? Theme::accent() : Theme::withAlpha(Theme::secondaryLabel(), 0.12));
    painter.setFont(chipFont());
    painter.setPen(m_selected ? QColor(Qt::white) : Theme::primaryLabel());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// --- Pane -----------------------------------------------------------------------------------------

WorkflowsLibraryPane::WorkflowsLibraryPane(WorkflowsPageModel &model, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions))
{
    // The strips are made before the layout that places them; their text and visibility come from
    // syncStrips() at the end of the constructor.
    m_banner = new WFStrip;
    auto *review = new QPushButton(tr("Review && Import\u2026"));
    auto *notNow = new QPushButton(tr("Not Now"));
    notNow->setFlat(true);
    setPointer(notNow);
    m_banner->actions()->addWidget(review);
    m_banner->actions()->addWidget(notNow);
    connect(review, &QPushButton::clicked, this, [this] { m_model.reviewOldAppImport(); });
    connect(notNow, &QPushButton::clicked, this, [this] { m_model.dismissImportBanner(); });

    m_message = new WFStrip;
    auto *close = new QToolButton;
    close->setIcon(Icons::get(QStringLiteral("xmark")));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close"));
    setPointer(close);
    m_message->actions()->addWidget(close);
    // Only the model's message is cleared here. The strip is hidden by syncStrips() when
    // messageChanged arrives, so messages cleared elsewhere take the same path.
    connect(close, &QToolButton::clicked, this, [this] { m_model.setMessage(std::nullopt); });

    // The registry's failed reload, over the workflows kept from before; logged as it shows.
    m_warning = ErrorBanner::forReload(
        QStringLiteral("WorkflowsPage/WorkflowsLibraryPane.cpp"), [this] { m_model.reload(); });

    // header(), filterBar() and tableArea() also create the member widgets that the connections
    // and syncs below use, so they must run before those. A hidden strip takes no room in the
    // column, and the table gets all the spare height.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(filterBar());
    column->addWidget(m_banner);
    column->addWidget(m_message);
    column->addWidget(m_warning);
    column->addWidget(tableArea(), 1);

    // The page's keys: only while the list is the page on top (a pushed page hides this pane).
    const auto bind = [this](const QKeySequence &keys, std::function<void()> action) {
        // The shortcut acts while the focus is in this pane or one of its children, so it stays
        // quiet when the focus is elsewhere in the window.
        auto *shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { m_model.newBlank(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { m_model.setImporting(true); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), [this] { m_model.setGenerating(true); });

    connect(&model, &WorkflowsPageModel::subtitleChanged, this, &WorkflowsLibraryPane::syncSubtitle);
    // Projects and tags are both read from the library, so a change of its items can alter the
    // picker and the chips as well as whether Export is enabled and which strips show.
    connect(&model, &WorkflowsPageModel::itemsChanged, this, [this] {
        syncProjects();
        syncChips();
        syncToolbar();
        syncStrips();
    });
    // The project menu is rebuilt here because its Rename and Delete entries name the project
    // being filtered on.
    connect(&model, &WorkflowsPageModel::filtersChanged, this, [this] {
        syncProjects();
        syncProjectMenu();
        syncChips();
    });
    // A search or filter can empty the table without any load taking place, so the overlay also
    // follows the visible rows.
    connect(&model, &WorkflowsPageModel::visibleChanged, this, &WorkflowsLibraryPane::syncOverlay);
    connect(&model, &WorkflowsPageModel::libraryStateChanged, this, [this] {
        syncOverlay();
        syncStrips();
        syncToolbar();
    });
    connect(&model, &WorkflowsPageModel::messageChanged, this, &WorkflowsLibraryPane::syncStrips);
    connect(&model, &WorkflowsPageModel::tauriFoundChanged, this, &WorkflowsLibraryPane::syncStrips);
    connect(&model, &WorkflowsPageModel::selectionChanged, this, &WorkflowsLibraryPane::syncToolbar);
    connect(&model, &WorkflowsPageModel::searchChanged, this, [this] {
        // While the user types, the field already holds the model's text and is left alone;
        // setting it again would move the cursor to the end. Only a search changed from elsewhere
        // is written back.
        if (m_search->text() != m_model.search())
            m_search->setText(m_model.search());
    });
    // The signals report later changes only, so the state the model already has is shown by
    // running each sync once.
    syncSubtitle();
    syncProjects();
    syncProjectMenu();
    syncChips();
    syncStrips();
    syncOverlay();
    syncToolbar();
}

QWidget *WorkflowsLibraryPane::header()
{
    m_new = toolbarButton(tr("New Workflow"), QStringLiteral("plus"),
        tr("New workflow (Ctrl+N); hold for templates, AI and import"));
    // A click on the button's main part emits clicked and makes a blank workflow; the arrow part
    // opens the menu.
    m_new->setPopupMode(QToolButton::MenuButtonPopup);
    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // deleted along with it.
    auto *menu = new QMenu(m_new);
    // The key after the tab is only text in the menu's shortcut column. The real bindings are made
    // in the constructor; giving the action the same shortcut would make the key ambiguous.
    menu->addAction(tr("Blank Workflow\tCtrl+N"), this, [this] { m_model.newBlank(); });
    menu->addAction(tr("From Template\u2026"), this, [this] { m_model.openTemplates(); });
    menu->addAction(
        tr("Generate with AI\u2026\tCtrl+Shift+G"), this, [this] { m_model.setGenerating(true); });
    menu->addSeparator();
    menu->addAction(tr("Import JSON or ZIP\u2026\tCtrl+O"), this, [this] { m_model.setImporting(true); });
    menu->addAction(tr("Import from Old Desktop App\u2026"), this, [this] { m_model.reviewOldAppImport(); });
    m_new->setMenu(menu);
    connect(m_new, &QToolButton::clicked, this, [this] { m_model.newBlank(); });

    m_export = toolbarButton(tr("Export"), QStringLiteral("square.and.arrow.up"), {});
    connect(m_export, &QToolButton::clicked, this, [this] { m_actions.exportListed(); });
    m_schedules = toolbarButton(
        tr("Schedules"), QStringLiteral("calendar.badge.clock"), tr("All workflow schedules"));
    connect(m_schedules, &QToolButton::clicked, this, [this] { m_model.openSchedules(); });
    m_folder = toolbarButton(tr("Show Library in File Manager"), QStringLiteral("folder"), {});
    m_folder->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // With only the icon drawn, the button's text is not visible, so it is reused as the tooltip.
    m_folder->setToolTip(OutsideText::toolTip(m_folder->text()));
    connect(m_folder, &QToolButton::clicked, this, [this] { m_actions.showLibraryFolder(); });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model.reload(); });

    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search workflows"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    // The whole prompt beside the clear button, which a crowded header would cut to "S…".
    m_search->setMinimumWidth(
        std::min(240, m_search->fontMetrics().horizontalAdvance(m_search->placeholderText()) + 40));
    // The same 240 caps the minimum above, so the minimum can't exceed the maximum: a prompt 120
    // wide asks for 160, one 230 wide would ask for 270 and gets 240.
    m_search->setMaximumWidth(240);
    // Set before textChanged is connected, so the model is not told its own search text.
    m_search->setText(m_model.search());
    connect(
        m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.setSearch(text); });

    // Short of room the controls go on a row of their own under the titles.
    auto *bar = new QWidget;
    // m_subtitle is assigned nowhere else in this class, so the header must be built before
    // syncSubtitle() runs.
    bar->setLayout(pageHeader(ShownText::ours(tr("Workflows")), m_subtitle,
        { m_new, m_export, m_schedules, m_folder, m_refresh, m_search }));
    return bar;
}

QWidget *WorkflowsLibraryPane::filterBar()
{
    m_projects = new QComboBox;
    fitNamePicker(m_projects);
    m_projects->setAccessibleName(tr("Project"));
    // `activated` reports the user's choices only, not index changes made by code, and the flag
    // additionally shuts the handler while syncProjects() refills the list.
    connect(m_projects, &QComboBox::activated, this, [this](int index) {
        if (m_syncingProjects)
            return;
        // The data is "all", "none" or a "p" followed by the project's key. The prefix keeps a key
        // from colliding with the two fixed values: a project whose key is "none" is stored as
        // "pnone", and mid(1) gives "none" back.
        const QString value = m_projects->itemData(index).toString();
        if (value == QLatin1String("all"))
            m_model.setProjectFilter(WFProjectFilter::all());
        else if (value == QLatin1String("none"))
            m_model.setProjectFilter(WFProjectFilter::none());
        else
            m_model.setProjectFilter(WFProjectFilter::project(value.mid(1)));
    });

    m_projectMenu = new QToolButton;
    m_projectMenu->setIcon(Icons::get(QStringLiteral("folder.badge.gearshape")));
    m_projectMenu->setAutoRaise(true);
    m_projectMenu->setPopupMode(QToolButton::InstantPopup);
    m_projectMenu->setToolTip(tr("Manage projects"));
    // Starts empty; syncProjectMenu() fills it, and refills this same menu later.
    m_projectMenu->setMenu(new QMenu(m_projectMenu));
    setPointer(m_projectMenu);

    m_chipRow = new QWidget;
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    // The trailing stretch pushes the chips to the left. syncChips() inserts before it and relies
    // on it being the one item that isn't a chip.
    chips->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_chipRow);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A chip is as high as its smaller font plus 6, so the full font's height plus 8 holds it with
    // a little room, as in 24 pixels for a chip of 20.
    scroll->setFixedHeight(QFontMetrics(font()).height() + 8);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the background fill on; without this the row would
    // paint its own background over the bar's.
    m_chipRow->setAutoFillBackground(false);

    auto *bar = new QWidget;
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(10);
    row->addWidget(m_projects);
    row->addWidget(m_projectMenu);
    row->addWidget(paneLine(Qt::Vertical));
    row->addWidget(scroll, 1);
    column->addLayout(row);
    column->addWidget(paneLine(Qt::Horizontal));
    return bar;
}

QWidget *WorkflowsLibraryPane::emptyView()
{
    auto *newWorkflow = new QPushButton(tr("New Workflow"));
    auto *templates = new QPushButton(tr("Browse Templates"));
    auto *generate = new QPushButton(tr("Generate with AI\u2026"));
    connect(newWorkflow, &QPushButton::clicked, this, [this] { m_model.newBlank(); });
    connect(templates, &QPushButton::clicked, this, [this] { m_model.openTemplates(); });
    connect(generate, &QPushButton::clicked, this, [this] { m_model.setGenerating(true); });
    m_noMatches = unavailable(QStringLiteral("line.3.horizontal.decrease.circle"), tr("No Matches"),
        tr("No workflow matches the current search and filters."));
    m_noWorkflows = unavailable(QStringLiteral("flowchart"), tr("No Workflows"),
        tr("Build one step by step, start from a template, describe it to the AI, or import JSON and ZIP "
           "exports."),
        { newWorkflow, templates, generate });
    // Both pages must stay direct children of this widget: syncOverlay() reaches the stacked
    // layout through the parent of m_noMatches.
    auto *empty = new QWidget;
    auto *stack = new QStackedLayout(empty);
    stack->addWidget(m_noMatches);
    stack->addWidget(m_noWorkflows);
    return empty;
}

QWidget *WorkflowsLibraryPane::tableArea()
{
    // The table takes its row menu callback from m_actions, so the actions have to be stored
    // before this runs; the constructor's initialiser list sees to that.
    m_table = new WorkflowsTableView(m_model, m_actions.fillRowMenu);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model.reload(); }, emptyView());
    return overlaid(m_table, m_overlay);
}

// Reads the chips from the widget tree instead of a separate list, so there is nothing to keep in
// step when syncChips() replaces them. They come in creation order, which is also their order in
// the row.
QList<WFTagChip *> WorkflowsLibraryPane::chips() const
{
    return m_chipRow->findChildren<WFTagChip *>(Qt::FindDirectChildrenOnly);
}

QString WorkflowsLibraryPane::emptyTitle() const
{
    // Makes the same choice as syncOverlay(), but from the library itself, so the answer doesn't
    // depend on the overlay being on show.
    QWidget *page = m_model.library().items().isEmpty() ? m_noWorkflows : m_noMatches;
    return page->findChild<QLabel *>(QStringLiteral("title"))->text();
}

void WorkflowsLibraryPane::syncSubtitle()
{
    setHeaderText(m_subtitle, m_model.subtitle());
}

void WorkflowsLibraryPane::syncProjects()
{
    // Clearing and refilling moves the current index several times; the flag keeps that from being
    // taken for a choice and changing the filter.
    m_syncingProjects = true;
    m_projects->clear();
    m_projects->addItem(tr("All Projects"), QStringLiteral("all"));
    m_projects->addItem(tr("No Project"), QStringLiteral("none"));
    const QList<WFProject> projects = m_model.library().projects();
    // Added only when projects follow, so the list doesn't end in a bare line.
    if (!projects.isEmpty())
        m_projects->insertSeparator(m_projects->count());
    for (const WFProject &project : projects)
        m_projects->addItem(project.name.row(), QString(u'p' + project.id.key()));
    const WFProjectFilter &filter = m_model.projectFilter();
    QString current;
    switch (filter.kind) {
    case WFProjectFilter::Kind::All:
        current = QStringLiteral("all");
        break;
    case WFProjectFilter::Kind::None:
        current = QStringLiteral("none");
        break;
    case WFProjectFilter::Kind::Project:
        current = QString(u'p' + filter.id);
        break;
    }
    // A project filter with id "7" is looked up as "p7". If the list no longer holds that project,
    // findData() returns -1 and the picker shows no current entry; the model's filter is left as
    // it is.
    m_projects->setCurrentIndex(m_projects->findData(current));
    m_syncingProjects = false;
}

void WorkflowsLibraryPane::syncProjectMenu()
{
    QMenu *menu = m_projectMenu->menu();
    menu->clear();
    menu->addAction(tr("New Project\u2026"), this, [this] { m_model.newProject(); });
    // Rename and Delete act on the project being filtered on and are left out when the model names
    // none. Each handler keeps its own copy, because this one ends with the block while the menu
    // lives on.
    if (const std::optional<WFProject> project = m_model.filteredProject()) {
        menu->addAction(OutsideText::sentence(tr("Rename \u201c%1\u201d\u2026"), project->name), this,
            [this, p = *project] { m_model.renameProject(p); });
        menu->addAction(OutsideText::sentence(tr("Delete \u201c%1\u201d\u2026"), project->name), this,
            [this, p = *project] { m_model.setConfirmDeleteProject(p); });
    }
}

void WorkflowsLibraryPane::syncChips()
{
    auto *row = static_cast<QHBoxLayout *>(m_chipRow->layout());
    // Deleting a widget also takes it out of its layout, so only the stretch is left and the new
    // chips can be inserted from index 0.
    for (WFTagChip *chip : chips())
        delete chip;
    const std::optional<QString> &filter = m_model.tagFilter();
    auto *all = new WFTagChip(tr("All tags"), !filter, m_chipRow);
    connect(all, &WFTagChip::clicked, this, [this] { m_model.setTagFilter(std::nullopt); });
    row->insertWidget(0, all);
    // Tag chips start at 1, behind "All tags", and each insertion goes before the stretch.
    int at = 1;
    // A chip shows a tag's start, as a pill does; the whole is its tooltip.
    constexpr qsizetype chipLimit = 40;
    for (const Outside &tag : m_model.library().allTags()) {
        // With no filter set the optional is empty and equals no tag, so "All tags" is then the
        // one selected chip.
        const bool selected = filter == tag.wire();
        const QString shown = tag.shown(chipLimit, 1);
        auto *chip = new WFTagChip(shown, selected, m_chipRow);
        // The tooltip is added when the shown form differs from the tag itself, so a short tag
        // displayed whole gets none.
        if (shown != tag.wire())
            chip->setToolTip(tag.toolTip());
        // A click on the selected chip clears the filter, on another one sets it. The filter uses
        // the tag's full value, not the shortened label, and the captured state stays right
        // because filtersChanged rebuilds the chips.
        connect(chip, &WFTagChip::clicked, this, [this, tag = tag.wire(), selected] {
            m_model.setTagFilter(selected ? std::nullopt : std::optional<QString>(tag));
        });
        row->insertWidget(at++, chip);
    }
}

void WorkflowsLibraryPane::syncStrips()
{
    // The banner's text is asked for only when it is to be shown; while hidden it keeps its old
    // content.
    m_banner->setVisible(m_model.showsImportBanner());
    if (m_model.showsImportBanner())
        m_banner->setContent(
            m_model.importBannerText(), QStringLiteral("shippingbox"), [] { return Theme::accent(); });
    const std::optional<PageMessage> &message = m_model.message();
    m_message->setVisible(message.has_value());
    if (message) {
        // The symbol and the tint both follow the warning flag: an orange triangle for a warning,
        // a green check mark for a result.
        m_message->setContent(
            message->text,
            message->warning ? QStringLiteral("exclamationmark.triangle.fill")
                             : QStringLiteral("checkmark.circle.fill"),
            message->warning ? orange() : [] { return Theme::color(NamedColor::Green); });
    }
    const std::optional<ShownText> warning = m_model.libraryWarningText();
    // The text is set before the banner is made visible, so that it doesn't appear with an earlier
    // failure's words.
    if (warning)
        m_warning->setMessage(*warning);
    m_warning->setVisible(warning.has_value());
}

void WorkflowsLibraryPane::syncOverlay()
{
    const auto state = m_model.library().state();
    // The library has its own load state type; it is translated here case by case into the
    // overlay's, and only a failure carries a message.
    LoadState load;
    switch (state.kind) {
    case WorkflowLibrary::LoadState::Kind::Idle:
        load = LoadState::idle();
        break;
    case WorkflowLibrary::LoadState::Kind::Loading:
        load = LoadState::loading();
        break;
    case WorkflowLibrary::LoadState::Kind::Loaded:
        load = LoadState::loaded();
        break;
    case WorkflowLibrary::LoadState::Kind::Failed:
        load = LoadState::failed(state.message);
        break;
    }
    // This counts the rows left after search and filters, while the page below is chosen by the
    // whole library. With 12 workflows and a search matching none, the table is empty and "No
    // Matches" is picked; with no workflows at all it is "No Workflows".
    const bool empty = m_model.table().rowCount() == 0;
    auto *stack = static_cast<QStackedLayout *>(m_noMatches->parentWidget()->layout());
    stack->setCurrentWidget(m_model.library().items().isEmpty() ? m_noWorkflows : m_noMatches);
    m_overlay->setListState(load, empty);
    m_refresh->setLoading(state.kind == WorkflowLibrary::LoadState::Kind::Loading);
}

void WorkflowsLibraryPane::syncToolbar()
{
    // Export depends on the whole library, not on the rows the filters leave. The tooltip follows
    // the same rule as the model's exportTargets(): the selection if there is one, else what is
    // listed.
    m_export->setEnabled(!m_model.library().items().isEmpty());
    m_export->setToolTip(m_model.selectedItems().isEmpty() ? tr("Export the listed workflows as a ZIP")
                                                           : tr("Export the selected workflows as a ZIP"));
}

} // namespace Pelorin

#include "moc_WorkflowsLibraryPane.cpp"
