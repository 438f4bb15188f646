/*
 * Shows the content filters as rows, together with a box for trying them on sample text. User
 * actions go to the model as toggle, save, remove or setSample, and the model's changed signal
 * brings control back to rebuild, which draws every row afresh from the filters, the sample and
 * the changing flag. Because rows are thrown away on each redraw, their handlers hold copies of
 * the filter instead of references into the model's list. The editor and the delete question can
 * outlast a redraw, so their callbacks reach the model through a QPointer.
 */
#include "Settings/AI/AIFiltersTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIFilterEditor.h"
#include "Settings/AI/AIFiltersModel.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Settings/AI/AIShared.h"
#include "Shared/OutsideText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIFiltersTab::AIFiltersTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIFiltersModel(app, this))
    , m_add(new QPushButton(tr("Add Filter…")))
    , m_rows(new QVBoxLayout)
    , m_sample(new QPlainTextEdit)
{
    // A local copy of the pointer lets the load callback below capture the model itself and not
    // the tab.
    AIFiltersModel *model = m_model;
    m_add->setObjectName(QStringLiteral("addFilter"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setAccessibleName(tr("Sample output"));
    m_sample->setPlaceholderText(tr("Paste text to see which filters match"));
    m_sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); // the group keeps its height
    fitSample();

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Filters")), Column { Row { Stretch(), m_add }, m_rows } },
            Group { ShownText::ours(tr("Try it")), Column { m_sample } } });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // A default-made filter with the new flag set opens an empty editor; Edit passes the row's
    // filter and false.
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(AIContentFilter(), true); });
    connect(m_sample, &QPlainTextEdit::textChanged, this, [this] {
        fitSample();
        m_model->setSample(m_sample->toPlainText());
    });
    connect(model, &AIFiltersModel::changed, this, &AIFiltersTab::rebuild);
    // The connection above covers only later changes, so the first drawing is done by hand; with
    // no filters yet it puts up the empty text.
    rebuild();
}

void AIFiltersTab::fitSample()
{
    // Grows with its text from two lines to five.
    const int lines = std::clamp(int(m_sample->document()->size().height()), 2, 5);
    const int lineHeight = m_sample->fontMetrics().lineSpacing();
    // Turns lines into pixels with room for the frame on both sides and 10 spare. With a line
    // spacing of 16 and a frame of 1, four lines give 4 * 16 + 2 + 10 = 76.
    m_sample->setFixedHeight(lines * lineHeight + 2 * m_sample->frameWidth() + 10);
}

QLabel *AIFiltersTab::matchBadge(const AIContentFilter &filter, const QString &sample)
{
    const bool hit = AIFilterEditor::matches(filter, sample);
    QLabel *icon = hit
        ? PaneStyle::symbolLabel(QStringLiteral("exclamationmark.circle.fill"), NamedColor::Red)
        : PaneStyle::symbolLabel(QStringLiteral("circle"), NamedColor::Secondary);
    icon->setObjectName(QStringLiteral("match"));
    icon->setToolTip(hit ? tr("Matches the sample") : tr("No match"));
    // The result is also given in words, so it does not depend on seeing the icon's colour.
    icon->setAccessibleName(icon->toolTip());
    return icon;
}

void AIFiltersTab::openEditor(const AIContentFilter &filter, bool isNew)
{
    // One editor at a time: an earlier one is closed before the pointer is reused. The QPointer
    // reads null once that editor has been destroyed, so a stale one is not touched.
    if (m_editor)
        m_editor->close();
    QPointer<AIFiltersModel> model(m_model);
    // The callback keeps the filter as it was when the editor opened, so save receives both the
    // edited version and the one the user started from.
    m_editor = new AIFilterEditor(
        filter, isNew,
        [model, shown = filter, isNew](AIContentFilter edited) -> QCoro::Task<std::optional<ShownText>> {
            // The outer lambda is no coroutine: it only hands back a task. The inner one captures
            // nothing, so its coroutine does not depend on the temporary lambda, which is gone
            // before the task is awaited.
            if (!model)
                return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
            return model->save(std::move(edited), shown, isNew);
        },
        this);
    m_editor->open();
}

void AIFiltersTab::confirmDelete(const AIContentFilter &filter)
{
    // The answer may come after the list was redrawn or the model destroyed, hence the guarded
    // pointer and the copied filter.
    QPointer<AIFiltersModel> model(m_model);
    aiConfirmDelete(this, AIFiltersModel::deleteTitle(filter), ShownText::ours(tr("This can\'t be undone.")),
        [model, filter] {
            if (model)
                model->remove(filter);
        });
}

QMenu *AIFiltersTab::rowMenu(const AIContentFilter &filter)
{
    auto *menu = new QMenu(this);
    // Read once when the menu is built; a menu already open does not follow later changes of the
    // flag.
    const bool idle = !m_model->changing();
    QAction *edit = menu->addAction(tr("Edit…"));
    edit->setEnabled(idle);
    connect(edit, &QAction::triggered, this, [this, filter] { openEditor(filter, false); });
    QAction *remove = menu->addAction(tr("Delete"));
    remove->setEnabled(idle);
    connect(remove, &QAction::triggered, this, [this, filter] { confirmDelete(filter); });
    return menu;
}

void AIFiltersTab::rebuild()
{
    // Later, not now: a row's switch may be the sender of the change that brought us here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // takeAt only removes the item from the layout; the widget would stay visible as a child
        // until its delayed deletion, so it is hidden at once.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // After takeAt the layout item belongs to the caller, and deleting it does not delete the
        // widget.
        delete item;
    }
    const bool idle = !m_model->changing();
    m_add->setEnabled(idle);
    if (m_model->filters().isEmpty()) {
        auto *line = new EmptyLine(ShownText::ours(
            tr("No filters. Add keywords or regular expressions that AI output must not contain.")));
        line->setObjectName(QStringLiteral("emptyText"));
        line->setWordWrap(true);
        m_rows->addWidget(line);
    }
    const QString &sample = m_model->sample();
    for (const AIContentFilter &filter : m_model->filters()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("filter"));
        auto *toggle = new QCheckBox;
        toggle->setObjectName(QStringLiteral("switch"));
        toggle->setAccessibleName(filter.name.shown());
        // Setting the state here sends nothing to the model: the handler below listens to clicked,
        // which setChecked does not emit.
        toggle->setChecked(filter.enabled);
        toggle->setEnabled(idle);
        auto *name = new ElidedLabel(filter.name.shown(OutsideText::shownLimit, 1));
        AISafetyStyle::setMedium(name);
        // The pattern isolated in our words, so one that starts right to left leaves "Keyword" first.
        const QString pattern = filter.pattern.wrapped();
        auto *kind = PaneStyle::captionLabel(OutsideText::sentence(
            filter.isRegex() ? tr("Regex \u00b7 %1") : tr("Keyword \u00b7 %1"), QStringView(pattern)));
        kind->setObjectName(QStringLiteral("kind"));
        kind->setFont(PaneStyle::monospaced(0.85));
        // Plain text keeps Qt from reading a pattern such as <b> as markup; it shows as typed.
        kind->setTextFormat(Qt::PlainText);
        auto *action = AISafetyStyle::tintedLabel(ShownText::ours(filter.blocks() ? tr("Block") : tr("Warn")),
            filter.blocks() ? NamedColor::Red : NamedColor::Orange, 0.85);
        action->setObjectName(QStringLiteral("action"));
        action->setWordWrap(false);
        AISafetyStyle::setMedium(action);
        auto *edit = new QPushButton(tr("Edit"));
        edit->setFlat(true);
        edit->setEnabled(idle);
        setPointer(edit);
        auto *text = Column { spacing(2), name, kind }.emerge();
        auto *line = Row { toggle, text, Stretch(), action, margins(0) }.emerge();
        // Without a sample there is no icon at all, so a pattern that would match empty text does
        // not turn its row red. The icon is added before Edit because the layout keeps the order
        // of adding.
        if (!sample.isEmpty())
            line->layout()->addWidget(matchBadge(filter, sample));
        line->layout()->addWidget(edit);
        Column { line, margins(0) }.attachTo(row);
        // The copied filter still has the state from before the click, while the argument carries
        // the new one. With the model as context, the connection ends when the model does.
        connect(toggle, &QCheckBox::clicked, m_model,
            [model = m_model, filter](bool on) { model->toggle(filter, on); });
        connect(edit, &QPushButton::clicked, this, [this, filter] { openEditor(filter, false); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, filter](const QPoint &at) {
            QMenu *menu = rowMenu(filter);
            // rowMenu leaves ownership to its caller, and popup returns at once, so the menu has
            // to delete itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        m_rows->addWidget(row);
    }
}

} // namespace Pelorin

#include "moc_AIFiltersTab.cpp"
