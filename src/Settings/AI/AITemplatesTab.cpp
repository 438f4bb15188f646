#include "Settings/AI/AITemplatesTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIShared.h"
#include "Settings/AI/AITemplateEditor.h"
#include "Settings/AI/AITemplatesModel.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

// A row that opens its template on a double click.
class AITemplateRow : public QWidget
{
public:
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (onDoubleClick)
            onDoubleClick();
        event->accept();
    }
};

QLabel *aiTemplatesCaption(const QString &text, bool mono, double scale = 0.85)
{
    auto *label = PaneStyle::captionLabel(text);
    if (mono)
        label->setFont(PaneStyle::monospaced(scale));
    return label;
}

} // namespace

AITemplatesTab::AITemplatesTab(AppModel &app, const QString &basePath, bool canDuplicate, QWidget *parent)
    : QWidget(parent)
    , m_model(new AITemplatesModel(app, basePath, this))
    , m_canDuplicate(canDuplicate)
    , m_search(new QLineEdit)
    , m_new(new QPushButton(tr("New Template…")))
    , m_rows(new QVBoxLayout)
{
    AITemplatesModel *model = m_model;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setAccessibleName(tr("Search"));
    m_search->setPlaceholderText(tr("Filter templates"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    m_new->setObjectName(QStringLiteral("newTemplate"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);

    auto *content = new QWidget;
    PaneStyle::attachForm(content, Column { Row { m_search, Stretch(), m_new }, m_rows });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_search, &QLineEdit::textChanged, model, &AITemplatesModel::setSearch);
    connect(m_new, &QPushButton::clicked, this, [this] { openEditor(AIPromptTemplate(), true); });
    connect(model, &AITemplatesModel::changed, this, &AITemplatesTab::rebuild);
    rebuild();
}

void AITemplatesTab::openEditor(const AIPromptTemplate &draft, bool isNew)
{
    if (m_editor)
        m_editor->close();
    QPointer<AITemplatesModel> model(m_model);
    m_editor = new AITemplateEditor(
        draft, isNew,
        [model, isNew](AIPromptTemplate item) -> QCoro::Task<std::optional<QString>> {
            if (!model)
                return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
            return model->save(std::move(item), isNew);
        },
        this);
    m_editor->open();
}

void AITemplatesTab::confirmDelete(const AIPromptTemplate &item)
{
    QPointer<AITemplatesModel> model(m_model);
    aiConfirmDelete(
        this, tr("Delete \u201c%1\u201d?").arg(item.name), tr("This can't be undone."), [model, item] {
            if (model)
                model->remove(item);
        });
}

QMenu *AITemplatesTab::rowMenu(const AIPromptTemplate &item)
{
    auto *menu = new QMenu(this);
    connect(
        menu->addAction(tr("Edit…")), &QAction::triggered, this, [this, item] { openEditor(item, false); });
    if (m_canDuplicate)
        connect(menu->addAction(tr("Duplicate")), &QAction::triggered, m_model,
            [model = m_model, item] { model->duplicate(item); });
    connect(menu->addAction(tr("Copy Prompt")), &QAction::triggered, this,
        [item] { QGuiApplication::clipboard()->setText(item.content); });
    menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this, item] { confirmDelete(item); });
    return menu;
}

void AITemplatesTab::rebuild()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (const auto empty = m_model->emptyText()) {
        auto *line = PaneStyle::secondaryLabel(*empty);
        line->setObjectName(QStringLiteral("emptyText"));
        line->setWordWrap(true);
        m_rows->addWidget(line);
    }
    for (const AIPromptTemplate &item : m_model->visible()) {
        auto *row = new AITemplateRow;
        row->setObjectName(QStringLiteral("template"));
        row->onDoubleClick = [this, item] { openEditor(item, false); };
        auto *name = PaneStyle::plainLabel(item.name);
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        auto *chip = aiTemplatesCaption(QStringLiteral("v%1").arg(item.version), false, 0.8);
        chip->setContentsMargins(5, 0, 5, 0);
        auto *text = Column { spacing(3), Row { spacing(6), name, chip, Stretch() } }.emerge();
        if (!item.description.isEmpty())
            text->layout()->addWidget(aiTemplatesCaption(item.description, false));
        // At most two lines of the prompt.
        const QStringList lines = item.content.split(u'\n');
        auto *prompt = aiTemplatesCaption(lines.mid(0, 2).join(u'\n'), true);
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setWordWrap(false);
        text->layout()->addWidget(prompt);
        if (!item.variables.isEmpty()) {
            QStringList braced;
            for (const QString &variable : item.variables)
                braced.append(QStringLiteral("{{") + variable + QStringLiteral("}}"));
            auto *vars = aiTemplatesCaption(braced.join(u' '), true, 0.8);
            vars->setObjectName(QStringLiteral("variables"));
            QPalette accent = vars->palette();
            accent.setColor(QPalette::WindowText, Theme::color(NamedColor::Accent));
            vars->setPalette(accent);
            text->layout()->addWidget(vars);
        }
        auto *edit = new QPushButton(tr("Edit"));
        edit->setFlat(true);
        setPointer(edit);
        Row { align(text, Qt::AlignTop), Stretch(), align(edit, Qt::AlignTop), margins(0) }.attachTo(row);
        connect(edit, &QPushButton::clicked, this, [this, item] { openEditor(item, false); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, item](const QPoint &at) {
            QMenu *menu = rowMenu(item);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        m_rows->addWidget(row);
    }
}

} // namespace Pelorin

#include "moc_AITemplatesTab.cpp"
