/*
 * Builds a tab of prompt templates: a search field, a New Template button, a text for the empty
 * case and a list whose rows are painted by a delegate. The templates live in AITemplatesModel;
 * its `changed` signal runs rebuild(), which copies the visible ones into Rows and then refits the
 * list's height. A click on Edit, an activated row and the context menu all lead to one editor,
 * whose save goes back through the model. The menu and delete callbacks keep their own copy of a
 * template, since a rebuild replaces the rows.
 */
#include "Settings/AI/AITemplatesTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIShared.h"
#include "Settings/AI/AITemplateEditor.h"
#include "Settings/AI/AITemplatesModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

constexpr int templateRowPadding = 5; // above and below a row's lines: 10 between two rows
constexpr int templateLineSpacing = 3;

// templateFonts() fills this by position, so the order of the fields matters.
struct TemplateFonts
{
    QFont name;
    QFont caption;
    QFont prompt;
    QFont variables;
};

// sizeHint() and paint() both take their fonts from here, so a row is measured in the fonts it is
// drawn with. A change made for only one of them would clip lines or leave gaps.
TemplateFonts templateFonts(const QFont &base)
{
    TemplateFonts fonts { base, base, PaneStyle::monospaced(0.85), PaneStyle::monospaced(0.8) };
    fonts.name.setWeight(QFont::Medium);
    fonts.caption.setPointSizeF(base.pointSizeF() * 0.85);
    return fonts;
}

// The first two lines of a prompt, each as a row draws it; the rest of a long prompt is not read.
QString promptLines(const Outside &prompt)
{
    const QString &content = prompt.wire();
    QStringList lines;
    qsizetype from = 0;
    // At most two passes: "a\nb\nc" gives "a" and "b" and leaves "c". An empty prompt still gives
    // one empty line, and "a\n" gives "a" and a blank second line.
    while (lines.size() < 2) {
        const qsizetype end = content.indexOf(u'\n', from);
        // With no newline left `end` is -1 and the slice runs to the end of the text.
        lines.append(
            OutsideText::rowText(QStringView(content).sliced(from, (end < 0 ? content.size() : end) - from)));
        if (end < 0)
            break;
        from = end + 1;
    }
    return lines.join(u'\n');
}

QString bracedVariables(const QList<Outside> &variables)
{
    QStringList braced;
    for (const Outside &variable : variables)
        braced.append(
            OutsideText::sentence(QStringLiteral("{{%1}}"), variable)); // two RTL ones keep their order
    return braced.join(u' ');
}

} // namespace

// The templates shown, one row each; hundreds of them cost a model reset, not hundreds of widgets.
class AITemplatesTab::Rows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // m_shown runs parallel to m_items: entry i holds the drawn text of template i. Both are
    // refilled between beginResetModel() and endResetModel(), so a view does not read one without
    // the other. The reset also drops the view's selection.
    void reset(QList<AIPromptTemplate> items)
    {
        beginResetModel();
        m_items = std::move(items);
        m_shown.clear();
        for (const AIPromptTemplate &item : std::as_const(m_items))
            m_shown.append({ item.name.row(), item.description.row(), promptLines(item.content),
                OutsideText::rowText(bracedVariables(item.variables)) });
        endResetModel();
    }
    // The reference lasts until the next reset(); copy the template to keep it longer. The row
    // must be in range.
    const AIPromptTemplate &at(int row) const { return m_items.at(row); }

    // A flat list: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const AIPromptTemplate &item = m_items.at(index.row());
        const Shown &shown = m_shown.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return shown.name;
        case Qt::ToolTipRole:
            // Made from the template when asked for, not kept in Shown; an invalid value means no
            // tooltip.
            return item.description.isEmpty() ? QVariant() : QVariant(item.description.toolTip());
        case VersionRole:
            return QStringLiteral("v%1").arg(item.version);
        case DescriptionRole:
            return shown.description;
        case PromptRole:
            return shown.prompt;
        case VariablesRole:
            return shown.variables;
        default:
            return {};
        }
    }

private:
    // What a row draws, bounded when the rows are set: a row paints at every hover.
    struct Shown
    {
        QString name;
        QString description;
        QString prompt;
        QString variables;
    };
    QList<AIPromptTemplate> m_items;
    QList<Shown> m_shown;
};

// Draws a template's row: its name and version, description, the prompt's first two lines, its
// variables, and Edit at the right; a click on Edit is handed to `edit`.
class AITemplatesTab::RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate(std::function<void(int)> edit, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_edit(std::move(edit))
    { }

    static QString editText() { return AITemplatesTab::tr("Edit"); }

    // paint() draws Edit here and editorEvent() tests clicks against it, so what is seen is what
    // reacts. QRect::right() is the last pixel inside, hence the + 1: in a row from 0 to 299 with
    // a width of 40, Edit covers 260 to 299.
    static QRect editRect(const QStyleOptionViewItem &option)
    {
        const QFontMetrics metrics(option.font);
        const int width = metrics.horizontalAdvance(editText()) + 16;
        return { option.rect.right() - width + 1, option.rect.top() + templateRowPadding, width,
            metrics.height() + 6 };
    }

    // Adds up the lines that paint() draws, so the two must change together. If the row's font and
    // the name are 16 px high, Edit is 22 and sets the first line; a 14 px description adds 17
    // with its spacing, two 13 px prompt lines add 32, and the padding 10: 81 px.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TemplateFonts fonts = templateFonts(option.font);
        int height = std::max(QFontMetrics(fonts.name).height(), editRect(option).height());
        const auto addLine
            = [&](const QFont &font) { height += templateLineSpacing + QFontMetrics(font).height(); };
        if (!index.data(DescriptionRole).toString().isEmpty())
            addLine(fonts.caption);
        // Counts the newlines promptLines() put in. An empty prompt takes one line too, as split()
        // in paint() gives one empty string for it.
        for (qsizetype i = 0; i < std::max<qsizetype>(1, index.data(PromptRole).toString().count(u'\n') + 1);
             ++i)
            addLine(fonts.prompt);
        if (!index.data(VariablesRole).toString().isEmpty())
            addLine(fonts.variables);
        return { option.rect.width(), height + 2 * templateRowPadding };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        QStyleOptionViewItem background = option;
        // initStyleOption() writes the index's data into the option, so it gets a copy; the
        // drawing below uses the option as passed.
        initStyleOption(&background, index);
        drawRowBackground(painter, background);
        const auto [primary, secondary, tertiary] = rowColors(option);
        const TemplateFonts fonts = templateFonts(option.font);
        const QRect edit = editRect(option);
        // The text column ends 8 px short of Edit, so long lines are elided before they reach it.
        QRect rect = option.rect.adjusted(0, templateRowPadding, -edit.width() - 8, -templateRowPadding);

        const QFontMetrics nameMetrics(fonts.name);
        const QFontMetrics captionMetrics(fonts.caption);
        const QString version = index.data(VersionRole).toString();
        const int versionWidth = captionMetrics.horizontalAdvance(version) + 10;
        // With a text column of 300 px and a chip of 30, the name is cut at 270; the chip then
        // starts at 276 and ends at 306, still short of Edit at 308. max() keeps the limit from
        // going negative in a narrow list.
        const QString name = nameMetrics.elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, rect.width() - versionWidth));
        // The first-line height sizeHint() starts from; the name and the chip are centred in it.
        const int lineHeight = std::max(nameMetrics.height(), edit.height());
        painter->setFont(fonts.name);
        painter->setPen(primary);
        painter->drawText(
            QRect(rect.left(), rect.top(), rect.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
        // The version chip: a capsule in the quaternary fill, 5 px of room either side of its text.
        const int chipHeight = captionMetrics.height() + 2;
        const QRect chip(rect.left() + nameMetrics.horizontalAdvance(name) + 6,
            rect.top() + (lineHeight - chipHeight) / 2, versionWidth, chipHeight);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::quaternaryFill());
        painter->drawRoundedRect(chip, chipHeight / 2.0, chipHeight / 2.0);
        painter->setBrush(Qt::NoBrush);
        painter->setFont(fonts.caption);
        painter->setPen(secondary);
        painter->drawText(chip, Qt::AlignCenter, version);
        // Edit is drawn in the row's own font, the one editRect() measured. On a selected row it
        // takes the row's text colour instead of the accent.
        painter->setFont(option.font);
        painter->setPen(option.state & QStyle::State_Selected ? primary : Theme::color(NamedColor::Accent));
        painter->drawText(edit, Qt::AlignCenter, editText());

        int y = rect.top() + lineHeight;
        // Moves `y` by the spacing and then by the line's height, as addLine does in sizeHint().
        // The calls below must keep to the conditions used there, or the text would run out of the
        // row.
        const auto drawLine = [&](const QFont &font, const QColor &color, const QString &text) {
            const QFontMetrics metrics(font);
            y += templateLineSpacing;
            painter->setFont(font);
            painter->setPen(color);
            // Unclipped, so an underscore below the font's descent still shows.
            painter->drawText(QRect(rect.left(), y, rect.width(), metrics.height()),
                Qt::AlignLeft | Qt::TextDontClip, metrics.elidedText(text, Qt::ElideRight, rect.width()));
            y += metrics.height();
        };
        if (const QString description = index.data(DescriptionRole).toString(); !description.isEmpty())
            drawLine(fonts.caption, secondary, description);
        for (const QString &line : index.data(PromptRole).toString().split(u'\n'))
            drawLine(fonts.prompt, secondary, line);
        if (const QString variables = index.data(VariablesRole).toString(); !variables.isEmpty())
            drawLine(fonts.variables,
                option.state & QStyle::State_Selected ? primary : Theme::color(NamedColor::Accent),
                variables);
        painter->restore();
    }

    // The view passes mouse events here even with its edit triggers off. The mouse position and
    // option.rect are both in viewport coordinates, so they compare directly. Returning true marks
    // the release as handled.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && editRect(option).contains(mouse->position().toPoint())) {
                m_edit(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(int)> m_edit;
};

AITemplatesTab::AITemplatesTab(AppModel &app, const QString &basePath, bool canDuplicate, QWidget *parent)
    : QWidget(parent)
    , m_model(new AITemplatesModel(app, basePath, this))
    , m_canDuplicate(canDuplicate)
    , m_search(new QLineEdit)
    , m_new(new QPushButton(tr("New Template…")))
    , m_rows(new Rows(this))
    , m_list(new QListView)
    , m_empty(PaneStyle::secondaryLabel(ShownText()))
{
    AITemplatesModel *model = m_model;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setAccessibleName(tr("Search"));
    m_search->setPlaceholderText(tr("Filter templates"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    m_new->setObjectName(QStringLiteral("newTemplate"));
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("templates"));
    // setModel() and setItemDelegate() take no ownership: Rows belongs to the tab, the delegate to
    // the list.
    m_list->setModel(m_rows);
    // The delegate hands over a row number, which is looked up at the moment of the click.
    m_list->setItemDelegate(new RowDelegate([this](int row) { openEditor(m_rows->at(row), false); }, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list does not scroll itself: fitList() makes it as tall as its rows, and the fixed
    // vertical size policy keeps the layout from stretching it.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *content = new QWidget;
    PaneStyle::attachForm(content, Column { Row { m_search, Stretch(), m_new }, m_empty, m_list });
    // Set here and not in the initialiser list, because the gate takes the finished content along
    // with the model's state and its load function.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_search, &QLineEdit::textChanged, model, &AITemplatesModel::setSearch);
    connect(m_new, &QPushButton::clicked, this, [this] { openEditor(AIPromptTemplate(), true); });
    connect(model, &AITemplatesModel::changed, this, &AITemplatesTab::rebuild);
    // Activation is the platform's own gesture, such as Enter or a double click.
    connect(m_list, &QAbstractItemView::activated, this,
        [this](const QModelIndex &index) { openEditor(m_rows->at(index.row()), false); });
    // The position is in viewport coordinates, as indexAt() expects, so it is also mapped from the
    // viewport. popup() returns at once, so the menu has to delete itself on closing.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid())
            return;
        QMenu *menu = rowMenu(m_rows->at(index.row()));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // Shows the model as it stands, without waiting for a first `changed`. It needs the widgets
    // above to exist.
    rebuild();
}

AITemplatesTab::~AITemplatesTab() = default;

QListView *AITemplatesTab::list() const
{
    return m_list;
}

// One editor at a time: opening another closes the one before. `isNew` is fixed here and goes with
// the edited template to save().
void AITemplatesTab::openEditor(const AIPromptTemplate &draft, bool isNew)
{
    if (m_editor)
        m_editor->close();
    QPointer<AITemplatesModel> model(m_model);
    m_editor = new AITemplateEditor(
        draft, isNew,
        [model, isNew](AIPromptTemplate item) -> QCoro::Task<std::optional<ShownText>> {
            // With the model gone, the result is the empty one that save() gives on success. This
            // lambda is not a coroutine itself: it reads its captures before it returns the task,
            // so none is needed while the save is pending.
            if (!model)
                return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
            return model->save(std::move(item), isNew);
        },
        this);
    m_editor->open();
}

// The callback holds the template by value, because `item` may refer to a row that a reload
// replaces before the answer comes, and the model by a pointer that turns null with it.
void AITemplatesTab::confirmDelete(const AIPromptTemplate &item)
{
    QPointer<AITemplatesModel> model(m_model);
    aiConfirmDelete(this, OutsideText::sentence(tr("Delete \u201c%1\u201d?"), item.name),
        ShownText::ours(tr("This can\'t be undone.")), [model, item] {
            if (model)
                model->remove(item);
        });
}

// The actions copy the template, because `item` may refer to a row and the rows can be reset while
// the menu is open.
QMenu *AITemplatesTab::rowMenu(const AIPromptTemplate &item)
{
    auto *menu = new QMenu(this);
    connect(
        menu->addAction(tr("Edit…")), &QAction::triggered, this, [this, item] { openEditor(item, false); });
    // The model is the connection's context, so the plain pointer is not used once the model is
    // destroyed.
    if (m_canDuplicate)
        connect(menu->addAction(tr("Duplicate")), &QAction::triggered, m_model,
            [model = m_model, item] { model->duplicate(item); });
    // The clipboard gets the whole prompt, not the two lines drawn in the row.
    connect(menu->addAction(tr("Copy Prompt")), &QAction::triggered, this,
        [item] { QGuiApplication::clipboard()->setText(item.content.wire()); });
    menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this, item] { confirmDelete(item); });
    return menu;
}

// The order matters: fitList() measures the rows, so they are set first. A list without rows is
// hidden and takes no space beside the empty text.
void AITemplatesTab::rebuild()
{
    const std::optional<QString> empty = m_model->emptyText();
    m_empty->setText(empty.value_or(QString()));
    m_empty->setVisible(empty.has_value());
    m_rows->reset(m_model->visible());
    m_list->setVisible(m_rows->rowCount() > 0);
    fitList();
}

// The list is as tall as its rows (their heights do not depend on the width): the pane's scroll
// area scrolls it, and only the rows in sight are painted.
void AITemplatesTab::fitList()
{
    // The font comes from the list, as it does when the view paints. The height of 0 does no harm,
    // since sizeHint() does not read it.
    QStyleOptionViewItem option;
    option.initFrom(m_list);
    option.rect = QRect(0, 0, m_list->width(), 0);
    int height = 0;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        height += m_list->itemDelegate()->sizeHint(option, m_rows->index(row)).height();
    // An unchanged height is left alone, which spares the layout another pass.
    if (m_list->height() != height)
        m_list->setFixedHeight(height);
}

} // namespace Pelorin

#include "moc_AITemplatesTab.cpp"
