/*
 * Shows the template gallery and the preview sheet of one template. User input goes to
 * WorkflowTemplatesModel through its setters, and the model's signals come back to sync(), which
 * refreshes header, filters, cards and overlay, or to syncPreview(), which presents or withdraws
 * the sheet. A click on a card thus sets the model's preview rather than opening a dialog itself.
 * Showing the gallery starts a load and hiding it cancels that load. The preview dialog fetches
 * its own document and hands it to the page's callback when the user accepts it.
 */
#include "WorkflowTemplatesView.h"

#include "Shared/CountedWords.h"
#include "WFTemplatePreviewModel.h"

#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"
#include "Workflows/WFTagViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A template's category in capitals, cased from its bounded start, ending in an ellipsis where its
// card or heading is short of room.
QLabel *categoryLabel(const Outside &category, double scale)
{
    auto *label = new ElidedLabel(category.shown(OutsideText::shownLimit, 1).upper());
    label->setToolTip(category.toolTip());
    QFont font = label->font();
    // The scale applies to the label's own point size: 12 points at 0.75 become 9.
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::accent());
    label->setPalette(palette);
    return label;
}

// Up to `lines` lines of wrapped text.
void limitLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    // Measured from the font the label has at this moment, so the font must be set before the
    // call. With a line spacing of 16, two lines allow 34 pixels, the 2 being slack.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QWidget *iconLabel(const QString &symbol, const ShownText &text, const QColor &color)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 12, color, box->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(textLabel(text, 0.85, QFont::Normal, color));
    return box;
}

} // namespace

// Builds one outline row and returns it without a parent; adding it to a layout that belongs to a
// widget gives it an owner. `markReview` chooses what the shield stands for: true marks steps that
// require review, false marks those of a dangerous kind.
QWidget *wfStepRowWidget(const WFStepRow &row, int locationWidth, bool markReview)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    // Nesting shows as a left margin: depth 2 starts 32 pixels in. The location column after it
    // has a fixed width, so titles line up among rows of equal depth.
    layout->setContentsMargins(16 * row.depth, 2, 4, 2);
    layout->setSpacing(8);
    auto *location = textLabel(row.location, 0.85, QFont::Normal, Theme::secondaryLabel());
    location->setFixedWidth(locationWidth);
    location->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(row.symbol, 14, Theme::primaryLabel(), widget->devicePixelRatioF()));
    auto *title = textLabel(row.title, 1.0, QFont::Medium);
    auto *summary = textLabel(row.summary, 1.0, QFont::Normal, Theme::secondaryLabel());
    // Ignored drops the label's width hint, so a long summary takes the space left over instead of
    // widening the row.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(location);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(summary, 1);
    const bool marked = markReview ? row.requiresReview : row.dangerous;
    if (marked) {
        auto *shield = new QLabel;
        shield->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.shield"), 14,
            Theme::color(NamedColor::Orange), widget->devicePixelRatioF()));
        if (markReview)
            shield->setToolTip(QObject::tr("Review before running"));
        layout->addWidget(shield);
    }
    return widget;
}

// --- Card -----------------------------------------------------------------------------------------

WFTemplateCard::WFTemplateCard(const WFTemplate &templ, QWidget *parent)
    : CardFrame(14, parent)
    , m_template(templ)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(170);
    // The base class may already have installed a layout, and a widget can hold just one, so that
    // one is reused. The cast is unchecked and relies on it being a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (!column) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
    }
    column->setSpacing(8);
    column->addWidget(WorkflowTemplatesView::card(templ));
}

void WFTemplateCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the card does not count, so the user can back out of a click by dragging
    // away. The base handler still runs after the signal, so a slot must not delete the card
    // during the call.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    CardFrame::mouseReleaseEvent(event);
}

QWidget *WorkflowTemplatesView::card(const WFTemplate &templ)
{
    auto *content = new QWidget;
    // The content covers the card, so it lets mouse events through to the WFTemplateCard below,
    // which handles the click.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->addWidget(categoryLabel(templ.category, 0.75), 1);
    top->addStretch();
    if (templ.hasSchedule) {
        auto *clock = new QLabel;
        clock->setPixmap(Icons::pixmap(QStringLiteral("calendar.badge.clock"), 14, Theme::secondaryLabel(),
            content->devicePixelRatioF()));
        clock->setToolTip(tr("Includes a schedule"));
        top->addWidget(clock);
    }
    column->addLayout(top);
    auto *name = textLabel(templ.name.wrapped(), 1.1, QFont::DemiBold);
    limitLines(name, 2);
    column->addWidget(name);
    auto *description = textLabel(templ.description.wrapped(), 0.92, QFont::Normal, Theme::secondaryLabel());
    limitLines(description, 3);
    column->addWidget(description);
    column->addStretch(1);

    auto *counts = new QHBoxLayout;
    counts->setSpacing(10);
    // A count the runner left out shows as none, not as 0.
    if (templ.stepCount)
        counts->addWidget(iconLabel(QStringLiteral("list.number"),
            ShownText::ours(counted(*templ.stepCount, u"step", u"steps")), Theme::secondaryLabel()));
    // Zero inputs are left out like an absent count, while a step count of 0 still gets its label.
    if (templ.inputCount.value_or(0) > 0)
        counts->addWidget(iconLabel(QStringLiteral("text.badge.plus"),
            ShownText::ours(counted(*templ.inputCount, u"input", u"inputs")), Theme::secondaryLabel()));
    counts->addStretch();
    column->addLayout(counts);
    if (!templ.tags.isEmpty()) {
        auto *tags = new QWidget;
        auto *flow = new FlowLayout(tags, { .spacing = 4 });
        // At most five pills; mid() returns what there is when the template has fewer tags.
        for (const Outside &tag : templ.tags.mid(0, 5))
            flow->addWidget(new WFTagPill(tag, Theme::secondaryLabel()));
        column->addWidget(tags);
    }
    return content;
}

// --- Gallery --------------------------------------------------------------------------------------

WorkflowTemplatesView::WorkflowTemplatesView(WorkflowsHost &host, SheetPresenter &sheets,
    std::function<void(const JSONValue &)> onUse, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_sheets(&sheets)
    , m_onUse(std::move(onUse))
    , m_model(new WorkflowTemplatesModel(host, this))
    , m_subtitle(new QLabel)
    , m_search(new QLineEdit)
    , m_categories(new SegmentedControl)
    , m_grid(new QWidget)
{
    auto *title = textLabel(ShownText::ours(tr("Templates")), 1.25, QFont::DemiBold);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_search->setPlaceholderText(tr("Search templates"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(240);
    connect(
        m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->setSearch(text); });
    m_categories->setMaximumWidth(720);
    m_categories->setAccessibleName(tr("Category"));
    // Option 0 is "All", so the categories are shifted by one: index 2 selects
    // m_shownCategories[1]. An index past the end yields an empty Outside, which means no category
    // filter.
    connect(m_categories, &ChoiceButtons::activated, this, [this](int index) {
        m_model->setCategory(index <= 0 ? Outside() : m_shownCategories.value(index - 1));
    });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(m_search);

    // Constructed on m_grid, it becomes that widget's layout; sync() reaches it again through
    // m_grid->layout().
    new TileGridLayout(260, 14, m_grid);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(m_categories, 0, Qt::AlignLeft);
    column->addWidget(m_grid);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(
        Icons::pixmap(QStringLiteral("square.grid.2x2"), 40, Theme::secondaryLabel(), devicePixelRatioF()));
    // Both texts stay blank here, because sync() picks the wording by whether a search is active.
    m_emptyTitle = textLabel(ShownText(), 1.3, QFont::DemiBold);
    m_emptyText = new QLabel;
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    // The callback lets the overlay start the load again, and `empty` is the page it is given for
    // a list without entries.
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model->load(); }, empty);

    auto *area = overlaid(scroll, m_overlay);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(area, 1);

    connect(m_model, &WorkflowTemplatesModel::changed, this, &WorkflowTemplatesView::sync);
    connect(m_model, &WorkflowTemplatesModel::previewChanged, this, &WorkflowTemplatesView::syncPreview);
    // Must come last, since sync() writes to the labels and the overlay made above. It shows the
    // model's initial state; the first load waits for showEvent.
    sync();
}

WorkflowTemplatesView::~WorkflowTemplatesView()
{
    // The sheet belongs to the presenter, not to this view, so it would otherwise stay open after
    // the gallery is gone.
    if (!m_previewSheet.isEmpty() && m_sheets)
        m_sheets->withdraw(m_previewSheet);
}

void WorkflowTemplatesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading at each show picks up changes in the runner's catalogue. Cards from an earlier load
    // remain until the new answer differs from them.
    m_model->load();
}

void WorkflowTemplatesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->cancel();
}

QList<WFTemplateCard *> WorkflowTemplatesView::cards() const
{
    // Finds the cards by parent, so a card must be a direct child of m_grid to be listed, and thus
    // to be removed by sync().
    return m_grid->findChildren<WFTemplateCard *>(Qt::FindDirectChildrenOnly);
}

QString WorkflowTemplatesView::emptyTitle() const
{
    return m_emptyTitle->text();
}

void WorkflowTemplatesView::sync()
{
    m_subtitle->setText(m_model->subtitle());
    const QList<Outside> categories = m_model->categories();
    // The second test covers the first run: with no templates both lists are empty and equal, yet
    // the "All" option still has to be added.
    if (categories != m_shownCategories || m_categories->options().isEmpty()) {
        m_shownCategories = categories;
        QStringList options { tr("All") };
        for (const Outside &category : categories)
            options.append(category.action());
        m_categories->setOptions(options);
    }
    // The reverse of the shift in the activated handler: with Dev and Ops shown, Ops is at
    // position 1 and so selects option 2.
    m_categories->setCurrentIndex(
        m_model->category().isEmpty() ? 0 : int(m_shownCategories.indexOf(m_model->category())) + 1);

    const QList<WFTemplate> visible = m_model->visible();
    // Rebuilding is skipped while the same templates stay visible in the same order, as when just
    // the load state changes. The comparison covers all the fields of WFTemplate, so an edited
    // description also leads to new cards.
    if (visible != m_shownCards) {
        m_shownCards = visible;
        // Deleted at once, not with deleteLater, so that cards() does not list old cards beside
        // the new ones. The loop walks the list cards() returned, which the deletions do not
        // alter.
        for (WFTemplateCard *card : cards())
            delete card;
        for (const WFTemplate &templ : visible) {
            auto *card = new WFTemplateCard(templ, m_grid);
            m_grid->layout()->addWidget(card);
            // The template is captured by value, because `templ` refers into a local list that
            // ends with this method. setPreview emits previewChanged and not changed, so the click
            // does not itself lead back here to delete the card that is sending it.
            connect(card, &WFTemplateCard::clicked, this, [this, templ] { m_model->setPreview(templ); });
        }
    }
    const bool searching = !m_model->search().isEmpty();
    m_emptyTitle->setText(searching ? tr("No Matches") : tr("No Templates"));
    m_emptyText->setText(searching
            ? OutsideText::sentence(tr("No template matches \u201c%1\u201d."), m_model->search())
            : tr("The runner didn't return any templates."));
    m_overlay->setListState(m_model->state(), visible.isEmpty());
}

// Brings the presenter in line with the model's preview: a sheet already up is withdrawn first,
// then one for the current template is presented, if there is one.
void WorkflowTemplatesView::syncPreview()
{
    if (!m_sheets)
        return;
    if (!m_previewSheet.isEmpty()) {
        const QString shown = m_previewSheet;
        // Cleared before the withdrawal, so that a call back into this method during it finds no
        // sheet to withdraw a second time.
        m_previewSheet.clear();
        m_sheets->withdraw(shown);
    }
    const std::optional<WFTemplate> &preview = m_model->preview();
    if (!preview)
        return;
    m_previewSheet = QStringLiteral("workflows.template/") + preview->id.wire(); // not shown: a sheet's id
    // The sheet's callbacks are held outside this view and may run after it is destroyed, so they
    // go through a guarded pointer instead of `this`.
    QPointer<WorkflowTemplatesView> self(this);
    SheetPresenter::Sheet sheet;
    sheet.id = m_previewSheet;
    sheet.rank = SheetPresenter::Other;
    // The template is copied into the callback, since `preview` refers to the model's member,
    // which setPreview can reset before the dialog is made.
    sheet.make = [self, templ = *preview](QWidget *parent) -> QDialog * {
        if (!self)
            return nullptr;
        return new WFTemplatePreview(
            self->m_host, templ,
            [self](const JSONValue &document) {
                if (!self)
                    return;
                // The sheet closes before the page gets the document.
                self->m_model->setPreview(std::nullopt);
                self->m_onUse(document);
            },
            parent);
    };
    // Runs when the sheet has gone by another way than this method, such as the user closing it,
    // and resets the model to match.
    sheet.dismissed = [self] {
        if (!self)
            return;
        // The id goes first: setPreview leads back into syncPreview, which would otherwise
        // withdraw a sheet that is already closed. Resetting the preview also matters for the next
        // click, because setting the same template again would emit nothing.
        self->m_previewSheet.clear();
        self->m_model->setPreview(std::nullopt);
    };
    m_sheets->present(std::move(sheet));
}

// --- Preview --------------------------------------------------------------------------------------

WFTemplatePreview::WFTemplatePreview(WorkflowsHost &host, const WFTemplate &templ,
    std::function<void(const JSONValue &)> onUse, QWidget *parent)
    : QDialog(parent)
    , m_model(new WFTemplatePreviewModel(host, templ, this))
    , m_stack(new QStackedWidget)
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
    , m_error(new EmptyState(
          QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load template"))))
    , m_use(new QPushButton(tr("Use Template")))
{
    setWindowTitle(templ.name.shown(OutsideText::shownLimit, 1));
    setFixedSize(600, 560);
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(20, 20, 20, 20);
    heading->setSpacing(6);
    heading->addWidget(categoryLabel(templ.category, 0.85));
    auto *title = textLabel(templ.name.wrapped(), 1.4, QFont::DemiBold);
    title->setWordWrap(true); // a long name wraps inside the sheet's fixed width
    heading->addWidget(title);
    auto *description = textLabel(templ.description.wrapped(), 1.0, QFont::Normal, Theme::secondaryLabel());
    description->setWordWrap(true);
    heading->addWidget(description);

    auto *spinner = new QWidget;
    (new QVBoxLayout(spinner))->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_rows->setContentsMargins(16, 8, 16, 8);
    m_rows->setSpacing(2);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The order fixes the page numbers that showing() and sync() use: 0 for the spinner, 1 for the
    // error, 2 for the list.
    m_stack->addWidget(spinner);
    m_stack->addWidget(m_error);
    m_stack->addWidget(scroll);
    m_stack->setMinimumHeight(280);

    auto *cancel = new QPushButton(tr("Cancel"));
    m_use->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // sync() keeps the button disabled until the document is there; the test here keeps the
    // dereference valid regardless of the button's state.
    connect(m_use, &QPushButton::clicked, this, [this, onUse = std::move(onUse)] {
        if (m_model->workflow())
            onUse(*m_model->workflow());
    });
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_use);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(heading);
    column->addWidget(separatorLine());
    column->addWidget(m_stack, 1);
    column->addWidget(separatorLine());
    column->addLayout(buttons);

    // Connected before fetch(), so that a change signalled straight away is not missed. The sync()
    // in between puts the dialog in its waiting state, with the spinner up and the button
    // disabled.
    connect(m_model, &WFTemplatePreviewModel::changed, this, &WFTemplatePreview::sync);
    sync();
    m_model->fetch();
}

QString WFTemplatePreview::showing() const
{
    switch (m_stack->currentIndex()) {
    case 0:
        return QStringLiteral("spinner");
    case 1:
        return QStringLiteral("error");
    default:
        return QStringLiteral("list");
    }
}

void WFTemplatePreview::sync()
{
    m_use->setEnabled(m_model->workflow().has_value());
    // No document yet means either a failure, which shows its message, or a fetch still under way,
    // which shows the spinner.
    if (!m_model->workflow()) {
        m_stack->setCurrentIndex(m_model->error() ? 1 : 0);
        m_error->setMessage(m_model->error().value_or(ShownText()));
        return;
    }
    // The rows below are appended and earlier ones are not cleared, so this part relies on running
    // once per dialog. The constructor accordingly calls fetch() a single time.
    m_stack->setCurrentIndex(2);
    const auto section = [this](const ShownText &title) {
        auto *label = textLabel(title, 0.92, QFont::DemiBold, Theme::secondaryLabel());
        label->setContentsMargins(0, 8, 0, 4);
        m_rows->addWidget(label);
    };
    // The inputs heading is left out when there are none, whereas the steps heading appears even
    // above an empty outline.
    if (m_model->hasInputs()) {
        section(ShownText::ours(tr("Inputs")));
        for (const WorkflowInput &input : m_model->inputs()) {
            auto *row = new QHBoxLayout;
            row->addWidget(textLabel(WFTemplatePreviewModel::inputLabel(input), 1.0, QFont::Normal));
            row->addStretch();
            row->addWidget(textLabel(
                WFTemplatePreviewModel::inputValue(input), 1.0, QFont::Normal, Theme::secondaryLabel()));
            m_rows->addLayout(row);
        }
    }
    section(ShownText::ours(tr("Steps")));
    // The preview passes false for `markReview`, so the shield here points out steps of a
    // dangerous kind.
    for (const WFStepRow &row : m_model->steps())
        m_rows->addWidget(wfStepRowWidget(row, 60, false));
    // Takes up the spare height, so a short outline sits at the top of the scroll area instead of
    // spreading over it.
    m_rows->addStretch(1);
}

} // namespace Pelorin

#include "moc_WorkflowTemplatesView.cpp"
