/*
 * Builds the tab's widgets once, then remakes the picker's items and the environment rows from the
 * model each time the model signals a change. What the user does goes to the model as an id or a
 * copy of an environment, and the outcome comes back only through that signal, so the rows hold no
 * state of their own. Loading is handed to the gate pane as a callback, and edits go through one
 * sheet at a time whose save callback picks the model's create or update.
 */
#include "Settings/AI/AIEnvironmentsTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIEnvironmentEditor.h"
#include "Settings/AI/AIEnvironmentsModel.h"
#include "Settings/AI/AIShared.h"
#include "Widgets/Badges.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/NamePicker.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIEnvironmentsTab::AIEnvironmentsTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIEnvironmentsModel(app, this))
    , m_picker(new QComboBox)
    , m_new(new QPushButton(tr("New Environment…")))
    , m_rows(new QVBoxLayout)
{
    AIEnvironmentsModel *model = m_model;
    m_picker->setObjectName(QStringLiteral("active"));
    m_picker->setAccessibleName(tr("Active environment"));
    fitNamePicker(m_picker);
    m_new->setObjectName(QStringLiteral("newEnvironment"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);

    auto *header = PaneStyle::plainLabel(ShownText::ours(tr("Environments")));
    QFont bold = header->font();
    bold.setWeight(QFont::DemiBold);
    header->setFont(bold);
    auto *content = new QWidget;
    // m_rows goes into the form as an empty nested layout, so rebuild() can fill and empty it
    // later without touching the rest of the form.
    PaneStyle::attachForm(content,
        Column {
            Group { ShownText(),
                Column { Form { ShownText::ours(tr("Active environment")), m_picker },
                    PaneStyle::captionLabel(ShownText::ours(
                        tr("Workflows and prompts resolve {{variables}} from the active environment."))) } },
            Row { header, Stretch(), m_new }, Group { ShownText(), Column { m_rows } } });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // activated is emitted only for a choice by the user, not for setCurrentIndex(), so showing
    // the active environment in rebuild() does not ask the model to activate it again.
    connect(m_picker, &QComboBox::activated, model,
        [this](int index) { m_model->activate(Outside(m_picker->itemData(index).toString())); });
    connect(m_new, &QPushButton::clicked, this, [this] { openEditor(AIEnvironmentsModel::blank(), true); });
    connect(model, &AIEnvironmentsModel::changed, this, &AIEnvironmentsTab::rebuild);
    // Nothing is loaded yet, so this first pass shows the empty list; the signal after a load
    // brings the rows.
    rebuild();
}

void AIEnvironmentsTab::openEditor(const AIEnvironment &env, bool isNew)
{
    // An earlier sheet is closed before m_editor takes the new one. The QPointer turns null when a
    // sheet is deleted, so a sheet that is already gone is skipped here.
    if (m_editor)
        m_editor->close();
    QPointer<AIEnvironmentsModel> model(m_model);
    m_editor = new AIEnvironmentEditor(
        env, isNew,
        [model, isNew](AIEnvironment edited) -> QCoro::Task<std::optional<ShownText>> {
            // Without the model there is nothing to save to, so the sheet gets a task that ends
            // with no text, the same answer as a success. The inner lambda captures nothing, so
            // its coroutine does not depend on the temporary lambda object, which is gone after
            // this statement.
            if (!model)
                return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
            return isNew ? model->create(std::move(edited)) : model->update(std::move(edited));
        },
        this);
    m_editor->open();
}

void AIEnvironmentsTab::confirmDelete(const AIEnvironment &env)
{
    // The answer may come after the row that asked is deleted, so the callback keeps its own copy
    // of env and a guarded pointer to the model.
    QPointer<AIEnvironmentsModel> model(m_model);
    aiConfirmDelete(this, AIEnvironmentsModel::deleteTitle(env),
        ShownText::ours(tr("Its variables are removed too.")), [model, env] {
            if (model)
                model->remove(env);
        });
}

// The tab is the menu's parent, not the row, because rebuild() deletes the rows and would take an
// open menu with them. The entries hold copies of env or its id for the same reason.
QMenu *AIEnvironmentsTab::rowMenu(const AIEnvironment &env)
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(tr("Edit…")), &QAction::triggered, this, [this, env] { openEditor(env, false); });
    QAction *makeActive = menu->addAction(tr("Make Active"));
    makeActive->setEnabled(env.id != m_model->active());
    connect(
        makeActive, &QAction::triggered, m_model, [model = m_model, id = env.id] { model->activate(id); });
    menu->addSeparator();
    QAction *remove = menu->addAction(tr("Delete"));
    // The last environment cannot be deleted from here: with two in the list either can go, with
    // one the entry is disabled.
    remove->setEnabled(m_model->environments().size() >= 2);
    connect(remove, &QAction::triggered, this, [this, env] { confirmDelete(env); });
    return menu;
}

void AIEnvironmentsTab::rebuild()
{
    {
        // Clearing and filling a combo box emits currentIndexChanged, for example when the first
        // item added becomes current. The block hides these passing states until the right index
        // is set.
        const QSignalBlocker block(m_picker);
        m_picker->clear();
        for (const AIEnvironment &env : m_model->environments())
            m_picker->addItem(env.name.shown(OutsideText::shownLimit, 1), env.id.wire());
        // findData() gives -1 for an id the list does not hold, and index -1 leaves the picker
        // with nothing selected. Matching by id keeps environments with equal names apart.
        m_picker->setCurrentIndex(m_picker->findData(m_model->active().wire()));
    }
    // takeAt() only unlinks the item, so the row and its layout item are both deleted here, the
    // row first because it is reached through the item. The loop ends when takeAt() returns null.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AIEnvironment &env : m_model->environments()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("environment"));
        row->setAccessibleName(env.name.shown());
        const QColor color = aiEnvironmentColor(env.color);
        auto *swatch = new StatusDot([color] { return color; }, 10);
        swatch->setObjectName(QStringLiteral("swatch"));
        auto *name = new ElidedLabel(env.name.shown());
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        Row nameLine { spacing(6), name };
        if (env.id == m_model->active()) {
            auto *badge = new Capsule({ .text = ShownText::ours(tr("Active")),
                .symbol = {},
                .tint = [] { return Theme::color(NamedColor::Green); },
                .fillOpacity = 0.12,
                .padding = QMargins(5, 1, 5, 1),
                .pointSizeFactor = 0.75,
                .weight = QFont::DemiBold });
            badge->setObjectName(QStringLiteral("activeBadge"));
            nameLine.layout()->addWidget(badge);
        }
        // The stretch is added after the badge, so name and badge stay together on the left. The
        // cast relies on Row building a box layout, as a plain QLayout has no addStretch().
        static_cast<QBoxLayout *>(nameLine.layout())->addStretch();
        auto *count
            = PaneStyle::captionLabel(ShownText::ours(AIEnvironmentsModel::countText(env.variables.size())));
        count->setObjectName(QStringLiteral("count"));
        auto *edit = new QPushButton(tr("Edit"));
        edit->setFlat(true);
        setPointer(edit);
        Row { spacing(10), swatch, Column { spacing(1), nameLine, count }, Stretch(), edit, margins(0) }
            .attachTo(row);
        connect(edit, &QPushButton::clicked, this, [this, env] { openEditor(env, false); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, env](const QPoint &at) {
            QMenu *menu = rowMenu(env);
            // popup() returns while the menu is still open, so the menu cannot be deleted after
            // the call; it deletes itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        m_rows->addWidget(row);
    }
}

} // namespace Pelorin

#include "moc_AIEnvironmentsTab.cpp"
