/*
 * Shows token records in a table whose last column holds real widgets, a button or a spinner,
 * instead of painted cells. The model answers for text, colour and font, while the view builds the
 * widgets from the same records and the busy id. Since the widgets do not follow the model by
 * themselves, a change of records or busy id has to run through setTokens or setBusyId. Column
 * visibility is worked out again on new records and on each resize of the viewport.
 */
#include "Cloud/TokenTable.h"

#include "Charts/BucketLabel.h"
#include "Cloud/CloudAccountParts.h"
#include "PelorinKit/PLFormat.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Pelorin {

// The titles follow the order of the Column enum, with an empty one for Action. They are
// translated through TokenTable because this class has no Q_OBJECT and so no translation context
// of its own.
TokenTableModel::TokenTableModel(QObject *parent)
    : AccountRecordTable({ TokenTable::tr("Name"), TokenTable::tr("Created"), TokenTable::tr("Last used"),
                             TokenTable::tr("Prefix"), QString() },
        parent)
{ }

QVariant TokenTableModel::data(const QModelIndex &index, int role) const
{
    const ApiToken *record = recordAt(index);
    if (!record)
        return {};
    const ApiToken &token = *record;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return token.name.row();
        case Created:
            return BucketLabel::withSkeleton("yMMMd", token.createdAt);
        case LastUsed:
            return PLFormat::relative(token.lastUsedAt);
        case Prefix:
            return OutsideText::sentence(u"%1…"_s, token.tokenPrefix.row());
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole && index.column() != Name && index.column() != Action)
        return Theme::secondaryLabel();
    // The name is set in medium weight, the prefix in the fixed-width font at 85 % of the
    // application's size: 13 points become 11.05.
    if (role == Qt::FontRole && (index.column() == Name || index.column() == Prefix)) {
        QFont font = QApplication::font();
        if (index.column() == Name) {
            font.setWeight(QFont::Medium);
        } else {
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
        }
        return font;
    }
    if (role == Qt::UserRole)
        return token.id.wire();
    return {};
}

TokenTable::TokenTable(QList<ApiToken> tokens, std::optional<QString> busyId,
    std::function<void(const ApiToken &)> revoke, QWidget *parent)
    : QTableView(parent)
    , m_model(new TokenTableModel(this))
    , m_busyId(std::move(busyId))
    , m_revoke(std::move(revoke))
{
    setObjectName(u"tokenTable"_s);
    setModel(m_model);
    styleAccountTable(this, rowHeight);
    // The name takes the room left; short of room the dates and the prefix give way to their
    // cells' width first, so Revoke stays in view where the page has room for every column.
    const int name = readableColumnWidth(this, TokenTableModel::Name);
    // The name's lower bound is 120 or its readable width, whichever is less: a readable width of
    // 300 may shrink to 120, one of 90 stays at 90. leaveOutShortOfRoom counts with the same 120
    // and 70, so the numbers have to change together.
    fitTableColumns(this,
        { { std::min(name, 120), name }, { wholeCellsWidth, 110 }, { wholeCellsWidth, 110 },
            { wholeCellsWidth, 130 }, { 70, 70 } },
        TokenTableModel::Name);
    setTextElideMode(Qt::ElideRight);
    attachAccountMenu(this, [this](const QPoint &point) { return menuAt(point); });
    viewport()->installEventFilter(this);
    // Comes last because it fills the Action cells and measures columns, which needs the model,
    // the styling and the widths in place.
    setTokens(std::move(tokens));
}

// Only looks on: the event is passed to the base class, whose answer is returned, so the resize
// still takes its normal course.
bool TokenTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Resize)
        leaveOutShortOfRoom();
    return QTableView::eventFilter(watched, event);
}

void TokenTable::leaveOutShortOfRoom()
{
    QHeaderView *header = horizontalHeader();
    const QAbstractItemView *view = this; // sizeHintForColumn is public there
    const auto whole = [&](int column) {
        return std::max(columnTitleWidth(this, column), view->sizeHintForColumn(column));
    };
    // Starts from the two columns that are never hidden, then adds the others by importance. The
    // sum keeps growing past a hidden column, so once one is left out the later ones are too. With
    // 120 + 70 and three columns of 110 the sums are 300, 410 and 520; a viewport of 450 loses
    // only the prefix.
    int needed = std::min(readableColumnWidth(this, TokenTableModel::Name), 120) + 70;
    for (const int column :
        { TokenTableModel::LastUsed, TokenTableModel::Created, TokenTableModel::Prefix }) {
        needed += whole(column);
        header->setSectionHidden(column, needed > viewport()->width());
    }
}

// The records go in first, as the height, the widgets and the column widths are all taken from
// them. The last call is needed because longer texts can want more room without any resize.
void TokenTable::setTokens(QList<ApiToken> tokens)
{
    m_model->setRecords(std::move(tokens));
    fitAccountTable(this, m_model->records().size(), rowHeight, visibleRows);
    rebuildActions();
    leaveOutShortOfRoom();
}

void TokenTable::setBusyId(std::optional<QString> busyId)
{
    if (m_busyId == busyId)
        return;
    m_busyId = std::move(busyId);
    rebuildActions();
}

void TokenTable::rebuildActions()
{
    const QList<ApiToken> &tokens = m_model->records();
    for (int row = 0; row < tokens.size(); ++row) {
        // A copy, which the click handler below keeps, so the button hands over the token it was
        // built for even after the records change.
        const ApiToken token = tokens.at(row);
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(4, 0, 4, 0);
        // An empty m_busyId equals no token's id, so every row then gets its button.
        if (m_busyId == token.id) {
            auto *spinner = new BusyIndicator(14);
            spinner->setObjectName(u"revoking"_s);
            layout->addWidget(spinner, 0, Qt::AlignCenter);
        } else {
            auto *button = new QPushButton(tr("Revoke"));
            button->setObjectName(u"revoke"_s);
            QFont small = button->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            button->setFont(small);
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, Theme::color(NamedColor::Red));
            button->setPalette(palette);
            connect(button, &QPushButton::clicked, this, [this, token] {
                if (m_revoke)
                    m_revoke(token);
            });
            layout->addWidget(button, 0, Qt::AlignCenter);
        }
        // The view takes ownership of the cell and deletes the widget it replaces, so repeated
        // rebuilds do not pile up.
        setIndexWidget(m_model->index(row, TokenTableModel::Action), cell);
    }
}

QMenu *TokenTable::menuAt(const QPoint &point)
{
    auto *menu = new QMenu(this);
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return menu;
    const ApiToken token = m_model->records().at(index.row());
    // Copies the raw prefix, without the "…" that the table cell adds.
    menu->addAction(tr("Copy Prefix"), this,
        [prefix = token.tokenPrefix.wire()] { QGuiApplication::clipboard()->setText(prefix); });
    menu->addSeparator();
    QAction *revoke = menu->addAction(tr("Revoke…"), this, [this, token] {
        if (m_revoke)
            m_revoke(token);
    });
    // Greyed out only for the token being revoked; the others can still be chosen.
    revoke->setEnabled(m_busyId != token.id);
    return menu;
}

} // namespace Pelorin

#include "moc_TokenTable.cpp"
