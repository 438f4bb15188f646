/*
 * Shows a ring of log lines in a list, with controls that narrow it and act on it. Lines flow from
 * the ring through a RunnerLogModel and a RunnerLogFilter into the list, where a delegate paints
 * each row. The controls split in two: the text field and stream switches change only the filter,
 * while copy all and clear act on the ring itself. Two reactions keep the view current: a new
 * newest line may scroll the list, and changes of the filtered rows or of the supervisor update
 * the notice shown when no row is visible.
 */
#include "Settings/RunnerLogView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Runner/RunnerEndpoint.h"
#include "Settings/RunnerLogFilter.h"
#include "Settings/RunnerLogModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// One line: its time of day in the tertiary colour, then its text in its stream's colour, in one
// monospaced line (rows of equal height keep the list cheap at any length).
class LogLineDelegate final : public QStyledItemDelegate
{
public:
    explicit LogLineDelegate(QObject *parent)
        : QStyledItemDelegate(parent)
    {
        // The locale's time with seconds and without the zone.
        m_timeFormat = QLocale().timeFormat(QLocale::LongFormat);
        // Removes the zone marker with the blanks before it: "HH:mm:ss t" becomes "HH:mm:ss".
        m_timeFormat.remove(QRegularExpression(u"\\s*t+"_s));
        m_timeFormat = m_timeFormat.trimmed();
    }

    // The row is drawn by hand in two steps, time then text, because a standard item has one text
    // colour. The background goes first, so that both lie on top of the selection colour.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        drawRowBackground(painter, base);

        const bool selected = option.state & QStyle::State_Selected;
        const QFontMetrics metrics(option.font);
        const QString time = QLocale().toString(
            index.data(RunnerLogModel::DateRole).toDateTime().toLocalTime().time(), m_timeFormat);
        QRect rect = option.rect.adjusted(2, 0, -2, 0);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(selected ? option.palette.highlightedText().color() : Theme::tertiaryLabel());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, time);
        // The text starts 8 pixels after the time, measured for this row. In a proportional or
        // 12-hour format the starts can differ from row to row.
        rect.setLeft(rect.left() + metrics.horizontalAdvance(time) + 8);
        QColor color = option.palette.text().color();
        switch (LogStream(index.data(RunnerLogModel::StreamRole).toInt())) {
        case LogStream::Stderr:
            color = Theme::color(NamedColor::Orange);
            break;
        case LogStream::System:
            color = Theme::accent();
            break;
        case LogStream::Stdout:
            break;
        }
        // On a selected row the highlight colour replaces the stream colour, which might not be
        // readable on the selection background.
        painter->setPen(selected ? option.palette.highlightedText().color() : color);
        // A line may be 16 KB of one word: only its row's start is laid out at each paint.
        const QString text
            = OutsideText::elided(index.data(RunnerLogModel::TextRole).toString(), OutsideText::rowLimit);
        // The second shortening fits the text to the width left beside the time; the first one
        // only bounded how much text has to be measured.
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(text, Qt::ElideRight, rect.width()));
        painter->restore();
    }

    // The height depends on the font alone, never on the line, which the list's uniform item sizes
    // rely on. The width is nominal, as paint() elides to the real row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { 100, QFontMetrics(option.font).height() + 1 };
    }

private:
    QString m_timeFormat;
};

QToolButton *toolButton(const QString &symbol, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::get(symbol));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QString RunnerLogView::emptyDescription(bool attached)
{
    if (attached)
        return u"The runner was started outside this app, so its output isn't captured here. See "
               u"~/.pelorin/logs."_s;
    return u"Runner output appears here once it starts."_s;
}

RunnerLogView::RunnerLogView(AppModel &model, DiagnosticsExporter exportDiagnostics, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_export(std::move(exportDiagnostics))
{
    LogBuffer &ring = model.supervisor().logs();
    m_lines = new RunnerLogModel(ring, this);
    m_filter = new RunnerLogFilter(*m_lines, this);

    m_filterField = new QLineEdit(this);
    m_filterField->setObjectName(u"filter"_s);
    m_filterField->setPlaceholderText(u"Filter"_s);
    m_filterField->setClearButtonEnabled(true);
    m_filterField->setMaximumWidth(260);
    m_stdout = new QCheckBox(u"stdout"_s, this);
    m_stderr = new QCheckBox(u"stderr"_s, this);
    m_follow = new QCheckBox(u"Follow"_s, this);
    // Checked before the signals are connected, and equal to the filter's own starting values, so
    // switches and filter agree without a first call.
    for (QCheckBox *box : { m_stdout, m_stderr, m_follow })
        box->setChecked(true);
    auto *copy = toolButton(u"doc.on.doc"_s, u"Copy all"_s, u"copyAll"_s, this);
    auto *folder = toolButton(u"folder"_s, u"Open the runner's log folder"_s, u"openFolder"_s, this);
    auto *diagnostics
        = toolButton(u"stethoscope"_s, u"Export a diagnostics report for support"_s, u"diagnostics"_s, this);
    diagnostics->setVisible(bool(m_export));
    auto *clear = toolButton(u"trash"_s, u"Clear"_s, u"clear"_s, this);

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_filterField);
    tools->addWidget(m_stdout);
    tools->addWidget(m_stderr);
    tools->addStretch();
    tools->addWidget(m_follow);
    for (QToolButton *button : { copy, folder, diagnostics, clear })
        tools->addWidget(button);

    m_list = new QListView(this);
    m_list->setObjectName(u"lines"_s);
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new LogLineDelegate(m_list));
    // The list may then measure one row and use that size for all, instead of asking for each
    // line.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFont([] {
        QFont font = PaneStyle::monospaced();
        font.setPointSize(9); // the designs' 11 pt, on a 96 dpi desktop
        return font;
    }());
    m_list->setSpacing(0);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Theme::secondaryBackground());
    m_list->setPalette(listPalette);

    m_empty = new QWidget(this);
    // The notice lies over the list, so mouse events have to pass through it to reach the list
    // below.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *symbol = new QLabel(m_empty);
    symbol->setPixmap(Icons::pixmap(u"text.alignleft"_s, 36, Theme::tertiaryLabel(), devicePixelRatioF()));
    auto *title = new QLabel(u"No output"_s, m_empty);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // Starts without text; updateEmptyState() fills it in whenever the notice is to be seen.
    m_emptyDescription = PaneStyle::captionLabel(ShownText(), m_empty);
    m_emptyDescription->setObjectName(u"emptyDescription"_s);
    m_emptyDescription->setWordWrap(true);
    m_emptyDescription->setAlignment(Qt::AlignHCenter);
    m_emptyDescription->setFixedWidth(380);
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(title, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyDescription, 0, Qt::AlignHCenter);

    auto *stack = new QGridLayout;
    // Both widgets share one grid cell: the list fills it and the notice floats in its centre.
    // Showing or hiding the notice therefore never moves the list.
    stack->addWidget(m_list, 0, 0);
    stack->addWidget(m_empty, 0, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    layout->addLayout(tools);
    layout->addLayout(stack, 1);

    connect(m_filterField, &QLineEdit::textChanged, m_filter, &RunnerLogFilter::setFilterText);
    connect(m_stdout, &QCheckBox::toggled, m_filter, &RunnerLogFilter::setShowStdout);
    connect(m_stderr, &QCheckBox::toggled, m_filter, &RunnerLogFilter::setShowStderr);
    // Exports from the ring and not from the filter, so lines hidden by the text or the switches
    // are copied too.
    connect(copy, &QToolButton::clicked, this, [&ring] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(ring.exportText());
    });
    connect(folder, &QToolButton::clicked, this, [] {
        const QString logs = QDir(RunnerEndpoint::pelorinHome()).filePath(u"logs"_s);
        // Without the folder, for instance before any log was written, the click does nothing.
        if (QFileInfo(logs).isDir())
            QDesktopServices::openUrl(QUrl::fromLocalFile(logs));
    });
    connect(diagnostics, &QToolButton::clicked, this, [this] {
        if (m_export)
            detach(m_export(this));
    });
    connect(clear, &QToolButton::clicked, this, [&ring] { ring.clear(); });
    // Rows stand in for selectable text: Ctrl+C copies the selected lines' texts, oldest first.
    auto *copySelection = new QAction(m_list);
    copySelection->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the list has the focus, so Ctrl+C in the filter field still
    // copies the field's own text.
    copySelection->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(copySelection);
    connect(copySelection, &QAction::triggered, this, [this] {
        QModelIndexList rows = m_list->selectionModel()->selectedRows();
        // selectedRows() follows the order of selecting. Model indexes compare by row first, so
        // after sorting, rows picked as 7, 2, 5 are copied as 2, 5, 7.
        std::sort(rows.begin(), rows.end());
        QStringList texts;
        for (const QModelIndex &row : std::as_const(rows))
            texts.append(row.data(RunnerLogModel::TextRole).toString());
        // With nothing selected the clipboard keeps what it had.
        if (!texts.isEmpty())
            QGuiApplication::clipboard()->setText(texts.join(u'\n'));
    });
    connect(m_lines, &RunnerLogModel::newestChanged, this, &RunnerLogView::followNewest);
    // These two signals have the same signature and fit in one list of member pointers; the reset
    // and layout signals differ in type and are connected one by one.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_filter, signal, this, &RunnerLogView::updateEmptyState);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &RunnerLogView::updateEmptyState);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &RunnerLogView::updateEmptyState);
    // The notice's wording depends on the runner's ownership, which can change while no row does.
    connect(&model.supervisor(), &RunnerSupervisor::changed, this, &RunnerLogView::updateEmptyState);
    // Lines already in the ring raised no signal here, so the first state is set by hand.
    updateEmptyState();
}

// Runs after the model has updated its rows, so its last row is the new line. An emptied ring also
// triggers it, with no newest id, and there is nothing to scroll to.
void RunnerLogView::followNewest()
{
    // Only a new line moves the list, and only when it is visible; a freshly shown view stays at
    // the oldest line until then.
    if (!m_follow->isChecked() || !m_lines->newestId() || m_lines->rowCount() == 0)
        return;
    // The index is invalid when the filter hides the new line; the list then stays where it is.
    const QModelIndex newest = m_filter->mapFromSource(m_lines->index(m_lines->rowCount() - 1));
    if (newest.isValid())
        m_list->scrollTo(newest, QAbstractItemView::PositionAtBottom);
}

void RunnerLogView::updateEmptyState()
{
    // Counts the filtered rows, so the notice also appears when the ring has lines but the filter
    // lets none through.
    const bool empty = m_filter->rowCount() == 0;
    m_empty->setVisible(empty);
    if (empty)
        m_emptyDescription->setText(
            emptyDescription(m_model.supervisor().ownership() == RunnerSupervisor::Ownership::Attached));
}

} // namespace Pelorin

#include "moc_RunnerLogView.cpp"
