/*
 * Builds a page with two groups: the built-in model ids by provider, filled in once, and a list of
 * custom models that follows the registry model. Rows are not updated in place: the model's
 * changed() runs rebuild(), which deletes the old ones and makes new ones from models().
 * Registering goes through the sheet, whose save function calls registerModel(), and removing
 * through a question that calls remove(). Neither path touches the rows itself.
 */
#include "Settings/AI/AIModelRegistryTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AICustomModelSheet.h"
#include "Settings/AI/AIModelRegistry.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIShared.h"
#include "Shared/OutsideText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIModelRegistryTab::AIModelRegistryTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIModelRegistryModel(app, this))
    , m_register(new QPushButton(tr("Register Model…")))
    , m_rows(new QVBoxLayout)
{
    AIModelRegistryModel *model = m_model;
    m_register->setObjectName(QStringLiteral("register"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);

    auto *builtIn = new QFormLayout;
    for (const AIProviderOption &option : AIProviderOption::all()) {
        auto *models = PaneStyle::captionLabel(ShownText::ours(option.models.join(QStringLiteral(", "))));
        models->setFont(PaneStyle::monospaced(0.85));
        models->setWordWrap(true);
        models->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        models->setTextInteractionFlags(Qt::TextSelectableByMouse);
        builtIn->addRow(PaneStyle::plainLabel(ShownText::ours(option.label)), models);
    }
    auto *title = PaneStyle::plainLabel(ShownText::ours(tr("Custom models")));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Built-in models")), Column { builtIn } },
            Column { Row { title, Stretch(), m_register }, m_rows } });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_register, &QPushButton::clicked, this, &AIModelRegistryTab::openSheet);
    connect(model, &AIModelRegistryModel::changed, this, &AIModelRegistryTab::rebuild);
    // Without this call the list area would stay blank, with not even the hint, until the first
    // changed().
    rebuild();
}

void AIModelRegistryTab::openSheet()
{
    // One sheet at a time: m_sheet is about to name the new one. As a QPointer it is null once an
    // earlier sheet is destroyed.
    if (m_sheet)
        m_sheet->close();
    QPointer<AIModelRegistryModel> model(m_model);
    m_sheet = new AICustomModelSheet(
        [model](JSONValue body) -> QCoro::Task<std::optional<ShownText>> {
            // The outer lambda is no coroutine: it only hands on a task, so its capture need not
            // outlive a suspension. The inner one is a coroutine and captures nothing, since its
            // closure is gone when this statement ends. With the model gone its task answers
            // nothing, which the sheet takes as success.
            if (!model)
                return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
            return model->registerModel(std::move(body));
        },
        this);
    m_sheet->open();
}

void AIModelRegistryTab::confirmRemove(const AICustomModel &item)
{
    // The callback holds a guarded model and its own copy of the item: a rebuild may delete the
    // row that asked, and the copy kept there, before the answer comes.
    QPointer<AIModelRegistryModel> model(m_model);
    aiConfirmDelete(this, OutsideText::sentence(tr("Remove %1?"), item.nickname),
        ShownText::ours(tr("This can\'t be undone.")), [model, item] {
            if (model)
                model->remove(item);
        });
}

void AIModelRegistryTab::rebuild()
{
    // takeAt() gives up the layout item, and deleting that leaves its widget alive, so both are
    // deleted, the widget first because it is reached through the item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_model->models().isEmpty()) {
        auto *hint = new EmptyLine(ShownText::ours(
            tr("No custom models. Register a fine-tune or a model id the built-in list doesn't have.")));
        hint->setWordWrap(true);
        m_rows->addWidget(hint);
        return;
    }
    for (const AICustomModel &item : m_model->models()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("customModel"));
        // The runner's texts, bounded when the row is made: a row of a whole megabyte held the page.
        auto *name = new OutsideTextLabel(item.nickname); // it shows the beginning
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        auto *detail = new ElidedLabel(item.detail());
        detail->setFont(PaneStyle::monospaced(0.85));
        detail->setForegroundRole(QPalette::PlaceholderText);
        auto *text = Column { spacing(2), name, detail }.emerge();
        if (!item.notes.isEmpty()) {
            auto *notes = new OutsideTextLabel(item.notes);
            QFont caption = notes->font();
            caption.setPointSizeF(caption.pointSizeF() * 0.85);
            notes->setFont(caption);
            notes->setForegroundRole(QPalette::PlaceholderText);
            text->layout()->addWidget(notes);
        }
        auto *trash = new QPushButton;
        trash->setObjectName(QStringLiteral("remove"));
        trash->setIcon(Icons::get(QStringLiteral("trash")));
        trash->setFlat(true);
        trash->setToolTip(tr("Remove"));
        trash->setAccessibleName(tr("Remove"));
        setPointer(trash);
        // The notes take the row's width instead of wrapping in a column half as wide.
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        Row { text, trash, margins(0) }.attachTo(row);
        // The item is captured by value: the loop's reference points into the model's list, which
        // a reload may replace while the row still stands.
        connect(trash, &QPushButton::clicked, this, [this, item] { confirmRemove(item); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, item](const QPoint &at) {
            // On the stack and without a parent: exec() runs an event loop in which a rebuild may
            // delete the row, and a menu that was the row's child would be deleted with it. The
            // actions use copies of the item, not the row.
            QMenu menu;
            // The clipboard gets the model id alone, without the provider label that the detail
            // line puts before it.
            connect(menu.addAction(tr("Copy Model ID")), &QAction::triggered, this,
                [item] { QGuiApplication::clipboard()->setText(item.modelId.wire()); });
            connect(menu.addAction(tr("Remove")), &QAction::triggered, this,
                [this, item] { confirmRemove(item); });
            menu.exec(row->mapToGlobal(at));
        });
        m_rows->addWidget(row);
    }
}

} // namespace Pelorin

#include "moc_AIModelRegistryTab.cpp"
