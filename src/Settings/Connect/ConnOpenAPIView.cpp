/*
 * Builds the tab's widgets around one ConnOpenAPIModel and paints its rows with a custom delegate.
 * Typing in the filter goes to the model's setQuery, and the view reads results back on two
 * signals: specChanged refreshes the title and subtitle, modelReset swaps between the list and the
 * "No Results" column. The RunnerPane is given the content together with the model's state and
 * load function. Copying and saving both read the model's current spec at the moment of the click,
 * so the view keeps no copy of the document.
 */
#include "Settings/Connect/ConnOpenAPIView.h"

#include "Charts/DashboardComponents.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SaveWithPanel.h"
#include "Settings/Connect/ConnOpenAPIModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

struct OpenAPIRowFonts
{
    QFont method;
    // Also sets the height of every row, through sizeHint.
    QFont path;
    QFont summary;
    QFont header;
};

OpenAPIRowFonts openAPIRowFonts(const QFont &base)
{
    // The initialisers follow the field order: method, path, summary, header. The last two start
    // as plain copies of the list's font and are scaled below.
    OpenAPIRowFonts fonts { PaneStyle::monospaced(0.85), PaneStyle::monospaced(0.95), base, base };
    fonts.method.setBold(true);
    // Scaling works on point sizes, so a 10 pt base gives a 9.5 pt summary and an 8.5 pt header.
    // The base must be set in points, since Qt answers -1 for a font sized in pixels.
    fonts.summary.setPointSizeF(base.pointSizeF() * 0.95);
    fonts.header.setPointSizeF(base.pointSizeF() * 0.85);
    fonts.header.setWeight(QFont::DemiBold);
    return fonts;
}

QColor openAPIToneColor(ConnOpenAPIModel::Tone tone)
{
    // There is no default case, so a compiler that checks enum switches can point out a tone added
    // later. Secondary leaves the switch and shares the final return with any number outside the
    // enum, which can arise because paint casts a plain int to Tone.
    switch (tone) {
    case ConnOpenAPIModel::Tone::Blue:
        return Theme::color(NamedColor::Blue);
    case ConnOpenAPIModel::Tone::Green:
        return Theme::color(NamedColor::Green);
    case ConnOpenAPIModel::Tone::Orange:
        return Theme::color(NamedColor::Orange);
    case ConnOpenAPIModel::Tone::Red:
        return Theme::color(NamedColor::Red);
    case ConnOpenAPIModel::Tone::Secondary:
        break;
    }
    return Theme::color(NamedColor::Secondary);
}

// Method badge, path, summary; section headers as the other grouped lists draw them. One height
// for every row, so the list lays out without measuring.
class OpenAPIRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const OpenAPIRowFonts fonts = openAPIRowFonts(option.font);
        // Depends on the path font alone and never on the index: a 17 px font gives 31 px for
        // operations and section headers alike. setUniformItemSizes in the view relies on this.
        return { option.rect.width(), QFontMetrics(fonts.path).height() + 14 };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const OpenAPIRowFonts fonts = openAPIRowFonts(option.font);
        // Section rows leave before painter->save(), so this return needs no restore().
        if (index.data(ConnOpenAPIModel::IsSectionRole).toBool()) {
            drawSectionHeader(painter, option.rect.adjusted(10, 4, -8, 0), fonts.header,
                index.data(Qt::DisplayRole).toString());
            return;
        }
        painter->save();
        // The option comes in const and without the index's own data, so a copy is filled in for
        // the background. The rest of the painting uses the original option.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        drawRowBackground(painter, background);
        const auto colors = rowColors(option);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect rect = option.rect.adjusted(16, 0, -10, 0);

        painter->setFont(fonts.method);
        // A selected row drops the tone and takes the row's primary colour, so the badge stays
        // readable on the selection background.
        painter->setPen(selected
                ? colors.primary
                : openAPIToneColor(ConnOpenAPIModel::Tone(index.data(ConnOpenAPIModel::ToneRole).toInt())));
        painter->drawText(QRect(rect.left(), rect.top(), 54, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
            index.data(ConnOpenAPIModel::MethodRole).toString());

        // The badge has a fixed 54 px column and a 10 px gap, which lines up all paths. In a 600
        // px row starting at x = 0, rect runs from 16 to 589 and paths start at 80.
        const int pathLeft = rect.left() + 54 + 10;
        const QFontMetrics pathMetrics(fonts.path);
        const QString path = index.data(Qt::DisplayRole).toString();
        // The path takes its natural width plus 2 px of slack, up to the space left. With 509 px
        // free, a 200 px path gets 202 and a 700 px path gets 509 and is elided in the middle,
        // keeping both ends. The max with 0 stops a very narrow row from giving a negative width.
        const int pathWidth
            = std::min(pathMetrics.horizontalAdvance(path) + 2, std::max(0, rect.right() - pathLeft));
        painter->setFont(fonts.path);
        painter->setPen(colors.primary);
        painter->drawText(QRect(pathLeft, rect.top(), pathWidth, rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, pathMetrics.elidedText(path, Qt::ElideMiddle, pathWidth));

        // The summary gets what the path leaves. After a 202 px path it starts at 300 and has 289
        // px; after a path that fills all 509 px the width comes out as -18 and the summary is
        // left out.
        const int summaryLeft = pathLeft + pathWidth + 8 + 10;
        const int summaryWidth = rect.right() - summaryLeft;
        if (summaryWidth > 0) {
            const QFontMetrics summaryMetrics(fonts.summary);
            const QString summary = summaryMetrics.elidedText(
                index.data(ConnOpenAPIModel::SummaryRole).toString(), Qt::ElideRight, summaryWidth);
            painter->setFont(fonts.summary);
            painter->setPen(colors.secondary);
            painter->drawText(QRect(summaryLeft, rect.top(), summaryWidth, rect.height()),
                Qt::AlignRight | Qt::AlignVCenter, summary);
        }
        painter->restore();
    }
};

} // namespace

ConnOpenAPIView::ConnOpenAPIView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new ConnOpenAPIModel(app, this))
    , m_title(new ElidedLabel) // the document's title, which may be long
    , m_subtitle(PaneStyle::captionLabel(ShownText()))
    , m_filter(new QLineEdit)
    , m_copy(new QPushButton(tr("Copy JSON")))
    , m_save(new QPushButton(tr("Save…")))
    , m_list(new QListView)
    , m_noResultsTitle(PaneStyle::plainLabel(ShownText()))
{
    ConnOpenAPIModel *model = m_model;
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    // The title comes from the runner's document. Without PlainText, QLabel would guess the format
    // and could render markup found in it.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(false);
    m_filter->setPlaceholderText(tr("Filter paths"));
    markNotAnEdit(m_filter); // what is shown, not what is saved
    m_filter->setAccessibleName(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setFixedWidth(200);

    m_list->setModel(model);
    // A view does not take ownership of its delegate, so the list is made its parent.
    m_list->setItemDelegate(new OpenAPIRowDelegate(m_list));
    // Lets the list measure one row and reuse the result, which holds as long as the delegate's
    // sizeHint ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // customContextMenuRequested, connected below to showMenu, is emitted only under this policy.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_noResultsTitle->setAlignment(Qt::AlignCenter);
    m_noResultsTitle->setTextFormat(Qt::PlainText);
    QFont big = m_noResultsTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_noResultsTitle->setFont(big);
    QLabel *hint = PaneStyle::secondaryLabel(ShownText::ours(tr("Check the spelling or try a new search.")));
    hint->setAlignment(Qt::AlignCenter);
    QLabel *icon = PaneStyle::symbolLabel(u"magnifyingglass"_s, NamedColor::Secondary, 40);
    icon->setAlignment(Qt::AlignCenter);
    m_noResults = Column { Stretch {}, icon, m_noResultsTitle, hint, Stretch {} }.emerge();

    auto *content = new QWidget;
    Column { Row { Column { m_title, m_subtitle, spacing(2) }, Stretch {}, m_filter, m_copy, m_save }, m_list,
        m_noResults, spacing(10), margins(20) }
        .attachTo(content);
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_filter, &QLineEdit::textChanged, model, &ConnOpenAPIModel::setQuery);
    connect(model, &ConnOpenAPIModel::specChanged, this, &ConnOpenAPIView::refreshHeader);
    connect(model, &QAbstractItemModel::modelReset, this, &ConnOpenAPIView::refreshList);
    connect(m_copy, &QPushButton::clicked, this, &ConnOpenAPIView::copyJSON);
    connect(m_save, &QPushButton::clicked, this, &ConnOpenAPIView::save);
    connect(m_list, &QWidget::customContextMenuRequested, this, &ConnOpenAPIView::showMenu);
    // Neither signal has reached the view yet, so both refreshes run once by hand to set the first
    // texts and hide either the list or the "No Results" column.
    refreshHeader();
    refreshList();
}

void ConnOpenAPIView::refreshHeader()
{
    m_title->setText(ConnOpenAPIModel::title(m_model->spec()));
    m_subtitle->setWordWrap(true); // the document's title and version are the runner's
    m_subtitle->setText(ConnOpenAPIModel::subtitle(m_model->spec()));
}

void ConnOpenAPIView::refreshList()
{
    // Section headers count as rows too, so zero means that neither an operation nor a header is
    // left.
    const bool empty = m_model->rowCount() == 0;
    m_noResultsTitle->setText(m_model->query().isEmpty()
            ? tr("No Results")
            : OutsideText::sentence(tr("No Results for “%1”"), m_model->query()));
    m_noResults->setVisible(empty);
    m_list->setVisible(!empty);
}

void ConnOpenAPIView::showMenu(const QPoint &at)
{
    // The point is in viewport coordinates, as indexAt expects and as the mapping to global below
    // assumes. A click beneath the last row gives row -1, and opAt turns that away along with rows
    // that hold no operation.
    const int row = m_list->indexAt(at).row();
    if (!m_model->opAt(row))
        return;
    QMenu menu(this);
    // exec runs its own event loop, so the model can change while the menu is open. The action
    // therefore carries just the row number, and copyURL looks the operation up again.
    menu.addAction(tr("Copy URL"), this, [this, row] { copyURL(row); });
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

void ConnOpenAPIView::copyURL(int row) const
{
    if (const std::optional<ConnOpenAPIOp> op = m_model->opAt(row))
        copyText(m_model->urlOf(*op));
}

void ConnOpenAPIView::copyJSON() const
{
    copyText(QString::fromUtf8(ConnOpenAPIModel::json(m_model->spec())));
}

void ConnOpenAPIView::save()
{
    // A failed write is not reported.
    (void)saveWithPanel(this, ConnOpenAPIModel::json(m_model->spec()), u"pelorin-runner-openapi.json"_s,
        { tr("JSON (*.json)") });
}

} // namespace Pelorin

#include "moc_ConnOpenAPIView.cpp"
