/*
 * Binds the filter widgets to the public fields of ConnLogSearchModel and shows its rows, caption
 * and busy state. Edits write straight into the model; Return, the Search button and a choice of
 * level or limit start a search, while a changed date range waits for the next one. The model's
 * changed() signal leads to refresh(), which brings the list, caption and buttons in line with the
 * model. Export fetches the bytes through the model, asks where to save them and tells the outcome
 * through the same PaneState.
 */
#include "Settings/Connect/ConnLogSearchView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SaveWithPanel.h"
#include "Settings/Connect/ConnLogSearchModel.h"
#include "Shared/Clock.h"
#include "Shared/StandardizedPath.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

// Colours each line by its level marker.
class ConnLogLines : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    // The tone is worked out from the row's text on each request, so no colours have to be kept in
    // step with the list. Plain gives an empty variant, which leaves the view's usual text colour.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole) {
            switch (ConnLogSearchModel::tone(QStringListModel::data(index, Qt::DisplayRole).toString())) {
            case ConnLogSearchModel::Tone::Error:
                return Theme::color(NamedColor::Red);
            case ConnLogSearchModel::Tone::Warn:
                return Theme::color(NamedColor::Orange);
            case ConnLogSearchModel::Tone::Debug:
                return Theme::color(NamedColor::Secondary);
            case ConnLogSearchModel::Tone::Plain:
                return {};
            }
        }
        return QStringListModel::data(index, role);
    }
};

} // namespace

ConnLogSearchView::ConnLogSearchView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new ConnLogSearchModel(app, this))
    , m_query(new QLineEdit)
    , m_level(new QComboBox)
    , m_limit(new QComboBox)
    , m_search(new QPushButton(Icons::get(u"magnifyingglass"_s), tr("Search")))
    , m_export(new QPushButton(Icons::get(u"square.and.arrow.up"_s), tr("Export…")))
    , m_useRange(new QCheckBox(tr("Date range")))
    , m_from(new QDateTimeEdit)
    , m_to(new QDateTimeEdit)
    , m_toLabel(PaneStyle::secondaryLabel(ShownText::ours(tr("to"))))
    , m_caption(PaneStyle::captionLabel(ShownText()))
    , m_busy(PaneStyle::captionLabel(ShownText::ours(tr("Searching…"))))
    , m_results(new QListView)
    , m_lines(new ConnLogLines(this))
    , m_empty(new EmptyLine(ShownText::ours(tr("No matching log lines"))))
{
    ConnLogSearchModel *model = m_model;
    m_query->setPlaceholderText(tr("Keyword"));
    markNotAnEdit(m_query); // what is shown, not what is saved
    m_query->setAccessibleName(tr("Search"));
    m_query->setMaximumWidth(240);
    // The labels stand in the order of ConnLogSearchModel::levels(), because the handler below
    // maps the row to that list: row 3, Warn, becomes "warn".
    m_level->addItems({ tr("All levels"), tr("Debug"), tr("Info"), tr("Warn"), tr("Error") });
    m_level->setFixedWidth(130);
    for (int limit : ConnLogSearchModel::limits())
        m_limit->addItem(QString::number(limit));
    // A limit of 200 selects row 1 of 100, 200, 500 and 1000. A model default missing from
    // limits() would give -1, which leaves the box without a selection.
    m_limit->setCurrentIndex(int(ConnLogSearchModel::limits().indexOf(model->limit)));
    m_limit->setFixedWidth(80);
    m_limit->setToolTip(tr("Maximum lines shown"));
    m_caption->setWordWrap(false); // "Showing 200 of 2000 matches" on one line beside the stretch
    m_search->setDefault(true);
    m_export->setToolTip(tr("Save every log line in the date range (ignores keyword and level)"));
    for (QDateTimeEdit *edit : { m_from, m_to }) {
        edit->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
        edit->setCalendarPopup(true);
    }
    // Filled before the handlers below are connected, so this neither writes back to the model nor
    // sets the bounds the two fields put on each other.
    m_from->setDateTime(model->from.toLocalTime());
    m_to->setDateTime(model->to.toLocalTime());
    m_results->setModel(m_lines);
    // Rows share one font and do not wrap, so the view can measure one and reuse its size for up
    // to 1000 lines.
    m_results->setUniformItemSizes(true);
    m_results->setFont(PaneStyle::monospaced(11.0 / 13.0));
    m_results->setWordWrap(false);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_empty->setAlignment(Qt::AlignCenter);

    auto *content = new QWidget;
    // Three rows: beside the agent the pane is a third of the window.
    Column { Row { m_query, m_level, m_limit, Stretch {} },
        Row { m_useRange, m_from, m_toLabel, m_to, Stretch {} },
        Row { m_busy, m_caption, Stretch {}, m_search, m_export }, m_results, m_empty, spacing(10),
        margins(20) }
        .attachTo(content);
    // The gate's load is itself a search, with the filters as they stand at that moment.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->search(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_query, &QLineEdit::textChanged, model, [model](const QString &text) { model->query = text; });
    connect(m_query, &QLineEdit::returnPressed, this, &ConnLogSearchView::startSearch);
    connect(m_search, &QPushButton::clicked, this, &ConnLogSearchView::startSearch);
    // activated comes from the user's choice and not from setCurrentIndex(), so setting the box in
    // code starts no search.
    connect(m_level, &QComboBox::activated, this, [this](int index) {
        m_model->level = ConnLogSearchModel::levels().value(index, u"all"_s);
        startSearch();
    });
    connect(m_limit, &QComboBox::activated, this, [this](int index) {
        m_model->limit = ConnLogSearchModel::limits().value(index, 200);
        startSearch();
    });
    // Shows or hides the date fields without searching; the range counts from the next search or
    // export on.
    connect(m_useRange, &QCheckBox::toggled, this, [this](bool on) {
        m_model->useRange = on;
        refresh();
    });
    // Each field becomes a bound of the other, so the range can't turn round: a start moved past
    // the end takes the end with it or stops there.
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &value) {
        m_model->from = value;
        m_to->setMinimumDateTime(value);
    });
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &value) {
        m_model->to = value;
        m_from->setMaximumDateTime(value);
    });
    // The flag stays set while the first export's coroutine waits, so a further click does not
    // start a second one.
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (!m_exporting)
            exportLogs();
    });
    connect(model, &ConnLogSearchModel::changed, this, &ConnLogSearchView::refresh);
    refresh();
}

void ConnLogSearchView::startSearch()
{
    // The task is dropped on purpose of no result: a QCoro task starts when called and runs on
    // without its handle. Searches may overlap, and the model's generation sorts out their
    // replies.
    m_model->search();
}

void ConnLogSearchView::refresh()
{
    // Setting the list resets the item model, which loses the selection. It is skipped when the
    // rows are the same, as when changed() just tells that a search has started.
    if (m_lines->stringList() != m_model->rows())
        m_lines->setStringList(m_model->rows());
    m_empty->setVisible(m_model->lines().isEmpty());
    m_results->setVisible(!m_model->lines().isEmpty());
    m_caption->setText(m_model->caption());
    // Held back until the first load has succeeded, so the text belongs to repeat searches.
    m_busy->setVisible(m_model->searching() && m_model->state().phase().kind == LoadState::Kind::Loaded);
    for (QWidget *w :
        { static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_toLabel), static_cast<QWidget *>(m_to) })
        w->setVisible(m_model->useRange);
    m_export->setEnabled(!m_exporting);
    m_export->setText(m_exporting ? tr("Exporting…") : tr("Export…"));
}

QCoro::Task<> ConnLogSearchView::exportLogs()
{
    QPointer self(this);
    // Set before the wait, so the button is already disabled and relabelled while the bytes are
    // fetched.
    m_exporting = true;
    refresh();
    auto fetch = m_model->fetchExport();
    const std::optional<QByteArray> bytes = co_await std::move(fetch);
    // The view can be closed during a long fetch; what follows uses its members and opens a panel
    // on it.
    if (!self)
        co_return;
    if (bytes) {
        // Three outcomes: an error goes to the banner, a value that tests true flashes the size,
        // and one that tests false passes without a message.
        const auto saved = saveWithPanel(this, *bytes, ConnLogSearchModel::exportName(m_app.clock().now()),
            { tr("Log files (*.log)"), tr("Plain text (*.txt)") });
        if (!saved)
            m_model->state().setError(Outside(saved.error()).detail()); // the file system's words
        else if (*saved)
            m_model->state().flash(
                ShownText::ours(tr("Exported %1 of logs.").arg(Fmt::byteCount(bytes->size()))));
    }
    // Reached after a failed fetch too, where fetchExport() has already reported the error, so the
    // button comes back either way.
    m_exporting = false;
    refresh();
}

} // namespace Pelorin

#include "moc_ConnLogSearchView.cpp"
