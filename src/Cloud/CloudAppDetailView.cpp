/*
 * Shows one cloud app's page and keeps it in step with a CloudAppDetailModel, which does the
 * loading and the actions. Model signals lead to three sync methods: a new error picks the visible
 * page, new content rebuilds the header and charts, and a busy change updates the settings card.
 * The loaded column is built when the first piece of content arrives and is then kept, so members
 * such as the banner and settings pointers stay null until that point and each sync method tests
 * for it. Buttons call the model back, with rotation and deletion going through a confirmation
 * first. Issues and Users open as dialogs built from the injected view factories.
 */
#include "Cloud/CloudAppDetailView.h"

#include "AppModel/AppModel.h"
#include "AppModel/ErrorRoute.h"
#include "Charts/AutoRefreshAdapter.h"
#include "Charts/DashboardComponents.h"
#include "Charts/KPIRow.h"
#include "Charts/OverviewCharts.h"
#include "Charts/StaleFigures.h"
#include "Cloud/AppSheets.h"
#include "Cloud/AppTable.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudAppDetailModel.h"
#include "Cloud/CloudAppPagesSection.h"
#include "Cloud/CloudViewKit.h"
#include "Cloud/IngestSnippets.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

const QString detailSource = QStringLiteral("Cloud/CloudAppDetailView.cpp");
// The most of an ingest key's prefix the key row shows; a real one is a dozen characters.
constexpr qsizetype keyPrefixShown = 24;

// The app's colour as a small rounded square.
class AppColorSwatch : public QWidget
{
public:
    explicit AppColorSwatch(QColor color)
        : m_color(std::move(color))
    {
        // A fixed size keeps the header row from stretching the swatch; the corner radius of 3 in
        // paintEvent() is chosen against this side of 14.
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A colour that QColor holds as invalid is drawn in the accent colour, asked for at each
        // paint rather than stored.
        painter.setBrush(m_color.isValid() ? m_color : Theme::accent());
        painter.drawRoundedRect(rect(), 3, 3);
    }

private:
    QColor m_color;
};

// The stretch of 1 gives the text all spare width, so the button keeps its own size at the right
// edge. The returned layout has no parent: the caller must add it to another layout, which takes
// ownership of it and gives both widgets a parent.
QHBoxLayout *settingsRow(QLabel *text, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(text, 1);
    row->addWidget(button);
    return row;
}

} // namespace

// The model is a child of the view and goes away with it, which is why callbacks that may outlive
// the view hold it by QPointer. It is created in the initializer list because the range picker and
// the frame's title already need it in the body. The closing syncContent() comes after all widgets
// and connections exist.
CloudAppDetailView::CloudAppDetailView(
    AppModel &app, const QString &appId, CloudAnalyticsViews views, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_views(std::move(views))
    , m_model(new CloudAppDetailModel(app, appId, this))
{
    SegmentedControl *range = rangePicker(*m_model);
    m_edit = new QPushButton(Icons::get(QStringLiteral("pencil")), QStringLiteral("Edit"));
    m_edit->setObjectName(QStringLiteral("edit"));
    setPointer(m_edit);
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    auto *web = new QPushButton(Icons::get(QStringLiteral("safari")), QStringLiteral("Open in Browser"));
    web->setObjectName(QStringLiteral("openInBrowser"));
    setPointer(web);
    m_frame = new PageFrame(m_model->title(), { range, m_edit, m_refresh, web });
    connect(m_frame, &PageFrame::backRequested, this, [this] {
        // Read when the signal fires, not when it is connected, so a handler given later through
        // setDismiss() still works. Calling an empty std::function would throw, hence the test.
        if (m_dismiss)
            m_dismiss();
    });

    const CloudPageStates states
        = cloudPageStates(ShownText::ours(QStringLiteral("Couldn't load app")), *m_model);
    // At first the stack has only the pages for waiting and failing; syncContent() adds the loaded
    // column once there is something to show in it.
    m_states = states.stack;
    m_spinner = states.spinner;
    m_failure = states.failure;
    m_frame->setBody(m_states);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    connect(m_edit, &QPushButton::clicked, this, &CloudAppDetailView::showEdit);
    connect(m_refresh, &QToolButton::clicked, m_model, &CloudPageLoad::refresh);
    connect(web, &QPushButton::clicked, this, [this] { m_app.openInBrowser(m_model->webURL()); });
    connect(
        m_model, &CloudPageLoad::loadingChanged, this, [this] { m_refresh->setLoading(m_model->loading()); });
    connect(m_model, &CloudPageLoad::errorChanged, this, &CloudAppDetailView::syncState);
    connect(m_model, &CloudAppDetailModel::contentChanged, this, &CloudAppDetailView::syncContent);
    // The page analytics alone are something to show when the app's own requests failed.
    connect(&m_model->pages(), &PageStatsStore::dataChanged, this, [this] {
        // Once the column exists, its pages section has been given this same store, so a change
        // there needs no rebuild of the header and charts.
        if (!m_loaded)
            syncContent();
    });
    connect(m_model, &CloudAppDetailModel::busyChanged, this, &CloudAppDetailView::syncSettings);
    connect(m_model, &CloudAppDetailModel::dismissRequested, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    installAutoRefresh(
        this, CloudPageLoad::refreshInterval, [this] { return m_model->loading(); },
        [this] { m_model->refresh(); });
    // With nothing read yet, this sets the fallback title, disables Edit and ends in syncState(),
    // which picks the spinner or the failure page.
    syncContent();
}

// The back button is visible only while there is a handler to call. Without one, a
// dismissRequested from the model, as after a deletion, does nothing here.
void CloudAppDetailView::setDismiss(std::function<void()> dismiss)
{
    m_dismiss = std::move(dismiss);
    m_frame->setBackVisible(bool(m_dismiss));
}

void CloudAppDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the view appears, so start() is called again when the user
    // returns to the page, not just once.
    m_model->start();
}

// Chooses between spinner, failure page and loaded column. It and syncContent() call each other,
// but never in a loop: without content this method returns before reaching that call, and with
// content syncContent() has set m_loaded before it calls back here.
void CloudAppDetailView::syncState()
{
    const auto &error = m_model->error();
    if (!m_model->hasContent()) {
        // A failure fills the whole page only while nothing has been read. As soon as one part is
        // there, the same error goes to the banner above the content instead.
        m_states->setCurrentWidget(error ? m_failure : m_spinner);
        if (error)
            m_failure->setMessage(*error);
        return;
    }
    // A load that ends a failure clears the error before the content it read is shown.
    if (!m_loaded)
        return syncContent();
    m_states->setCurrentWidget(m_loaded);
    m_banner->setVisible(error.has_value());
    // What the page shows of an earlier load is said to be so; a part never read is named alone.
    if (error)
        m_banner->setMessage(m_model->isLoaded()
                ? OutsideText::lines({ *error, ShownText::ours(StaleFigures::all()) })
                : *error);
}

// Brings the whole page up to date after a load or a saved edit. Lasting widgets are made once,
// behind their null tests, and the header and charts are made anew on each call. The order
// matters: the fixed positions 1 and 3 used below hold only if the old header and charts have left
// the column first.
void CloudAppDetailView::syncContent()
{
    m_frame->setTitle(m_model->title());
    m_frame->setSubtitle(m_model->subtitle());
    // showEdit() hands the record to the sheet, so the button waits for one; the page can have
    // content from the overview or the analytics alone.
    m_edit->setEnabled(m_model->record().has_value());
    if (!m_model->hasContent()) {
        syncState();
        return;
    }
    if (!m_loaded) {
        m_loaded = scrollingColumn(m_column, 16);
        m_banner = new ErrorBanner(detailSource);
        m_banner->setRetry([this] { m_model->refresh(); });
        m_column->addWidget(m_banner);
        m_noMetrics = new ErrorBanner(detailSource);
        m_column->addWidget(m_noMetrics);
        m_column->addWidget(
            unsqueezed(new CloudAppPagesSection(m_model->pages(), [this] { m_model->reloadPages(); })));
        if (m_views.explorerPanel)
            m_column->addWidget(unsqueezed(m_views.explorerPanel(m_model->appId(), *m_model)));
        m_column->addStretch(1);
        m_states->addWidget(m_loaded);
    }
    // The settings need the app's record: they come with the first one.
    if (!m_settingsColumn && m_model->record()) {
        // buildSettings() sets m_settingsColumn, which keeps this branch from running twice, and
        // it reads the record's name, so it must not be called without a record.
        QWidget *settings = unsqueezed(
            new SectionCard(ShownText::ours(QStringLiteral("Ingest & settings")), buildSettings()));
        settings->setObjectName(QStringLiteral("settings"));
        // The last item is the stretch, and the card goes just before it. On a first build with an
        // explorer panel the column holds banner, notice, pages, explorer and stretch: count() is
        // 5, so the card goes in at 4 and the stretch moves to 5.
        m_column->insertWidget(m_column->count() - 1, settings);
    }
    // The header and the charts follow each accepted load; the rest keeps its own state.
    for (QWidget *old : { m_header, m_charts }) {
        if (old) {
            // Taken out at once because deleteLater() leaves the widget alive until the event loop
            // runs again; until then it would still take a place in the column and shift the
            // positions used below. The late deletion also spares a button in the old header whose
            // click is still being handled.
            m_column->removeWidget(old);
            old->deleteLater();
        }
    }
    // Without a record an empty widget stands in, so the header's place is always filled and the
    // charts still belong at 3.
    m_header = m_model->record() ? buildHeader() : new QWidget;
    m_column->insertWidget(1, m_header);
    // Made even when there is no overview, for the same reason: the next call finds something to
    // remove and the order stays as it was.
    m_charts = unsqueezed(new QWidget);
    if (m_model->overview()) {
        auto *charts = new QVBoxLayout(m_charts);
        charts->setContentsMargins(0, 0, 0, 0);
        charts->setSpacing(16);
        charts->addWidget(new KPIRow(*m_model->overview(), true));
        charts->addWidget(new OverviewCharts(*m_model->overview(), true));
    }
    // By now the column starts with the banner at 0, the header at 1 and the no-metrics notice at
    // 2, so 3 puts the charts between the notice and the page analytics.
    m_column->insertWidget(3, m_charts);
    const std::optional<ShownText> notice = m_model->noMetricsNotice();
    m_noMetrics->setVisible(notice.has_value());
    if (notice)
        m_noMetrics->setMessage(*notice);
    syncSettings();
    syncState();
}

// The caller must have checked that there is a record. The result is a snapshot: nothing in it is
// updated later, since syncContent() replaces it whole.
QWidget *CloudAppDetailView::buildHeader()
{
    const MonitoredApp &record = *m_model->record();
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("appHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new AppColorSwatch(appColor(record.color)));
    row->addWidget(new Pill(label(record.environment), Theme::color(environmentTint(record.environment))));
    if (const std::optional<QUrl> site = m_model->siteURL()) {
        // Ends in an ellipsis when short of room: a long address no longer widens the page.
        auto *link = new NameButton(CloudAppDetailModel::siteText(*record.url));
        link->setObjectName(QStringLiteral("siteLink"));
        link->setFont(Theme::callout(link->font()));
        makePlainPointerButton(link);
        // The parsed URL is copied into the handler, so a click opens that address and not the
        // shortened text on the button.
        connect(link, &QPushButton::clicked, this, [this, url = *site] { m_app.openInBrowser(url); });
        row->addWidget(link);
    }
    row->addStretch(1);
    // Each factory in m_views is optional; a button appears only when there is a view for it to
    // open.
    if (m_views.errors) {
        auto *issues = new QPushButton(
            Icons::get(QStringLiteral("exclamationmark.triangle")), QStringLiteral("Issues"));
        connect(issues, &QPushButton::clicked, this, &CloudAppDetailView::showIssues);
        row->addWidget(issues);
    }
    if (m_views.users) {
        auto *users = new QPushButton(Icons::get(QStringLiteral("person.2")), QStringLiteral("Users"));
        connect(users, &QPushButton::clicked, this, &CloudAppDetailView::showUsers);
        row->addWidget(users);
    }
    return header;
}

// Runs once, with a record present. It sets the pointers that syncSettings() uses and leaves the
// changing texts to it, so that method must run before the card is right; syncContent() calls it
// in the same pass.
QWidget *CloudAppDetailView::buildSettings()
{
    auto *box = new QWidget;
    m_settingsColumn = new QVBoxLayout(box);
    m_settingsColumn->setContentsMargins(0, 0, 0, 0);
    m_settingsColumn->setSpacing(14);

    // The key row; replaced by the new key and its snippets after a rotation.
    m_keyBlock = new QWidget;
    auto *keyRow = new QHBoxLayout(m_keyBlock);
    keyRow->setContentsMargins(0, 0, 0, 0);
    auto *keyColumn = new QVBoxLayout;
    keyColumn->setSpacing(2);
    keyColumn->addWidget(new Eyebrow(QStringLiteral("Ingest key")));
    m_keyText = new QLabel;
    m_keyText->setObjectName(QStringLiteral("keyPrefix"));
    m_keyText->setTextFormat(Qt::PlainText);
    m_keyText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    keyColumn->addWidget(m_keyText);
    keyRow->addLayout(keyColumn, 1);
    m_rotate = new QPushButton(QStringLiteral("Rotate Key"));
    m_rotate->setObjectName(QStringLiteral("rotate"));
    keyRow->addWidget(m_rotate);
    m_settingsColumn->addWidget(m_keyBlock);
    m_settingsColumn->addWidget(separatorLine());

    // After a rotation the new key's snippets carry the prompt, with the key: this one goes.
    m_prompts = new QWidget;
    m_prompts->setObjectName(QStringLiteral("prompts"));
    auto *prompts = new QVBoxLayout(m_prompts);
    prompts->setContentsMargins(0, 0, 0, 0);
    prompts->setSpacing(6);
    prompts->addWidget(calloutLabel(
        QStringLiteral("Integrate with an AI assistant (it reads the key from PELORIN_INGEST_KEY).")));
    prompts->addWidget(new AIPromptButtons(
        m_app, m_app.cloud().baseURL(), m_model->record()->name.wire(), std::nullopt, false));
    // The column's own spacing of 6 plus these 8 puts 14 above the line, the same gap the outer
    // settings column uses between its rows.
    prompts->addSpacing(14 - 6);
    prompts->addWidget(separatorLine());
    m_settingsColumn->addWidget(m_prompts);

    m_sample = new QPushButton(QStringLiteral("Generate Sample Data"));
    m_sample->setObjectName(QStringLiteral("sample"));
    m_settingsColumn->addLayout(settingsRow(
        calloutLabel(QStringLiteral("Add 7 days of synthetic traffic to try the dashboards.")), m_sample));
    m_settingsColumn->addWidget(separatorLine());

    m_delete = new QPushButton(QStringLiteral("Delete App"));
    m_delete->setObjectName(QStringLiteral("delete"));
    // Starts from the button's own palette so that only the text colour differs from the other
    // buttons.
    QPalette destructive = m_delete->palette();
    destructive.setColor(QPalette::ButtonText, Theme::color(NamedColor::Red));
    m_delete->setPalette(destructive);
    // Empty for now: the sentence names the app, and syncSettings() writes it again on each call
    // so that a rename shows.
    m_deleteText = calloutLabel(QString());
    m_settingsColumn->addLayout(settingsRow(m_deleteText, m_delete));

    m_message = calloutLabel(QString(), false);
    m_message->setObjectName(QStringLiteral("message"));
    tintLabel(m_message, NamedColor::Green);
    m_settingsColumn->addWidget(m_message);

    connect(m_rotate, &QPushButton::clicked, this, &CloudAppDetailView::confirmRotate);
    // Sample data starts on the click itself, while the other two actions ask first.
    connect(m_sample, &QPushButton::clicked, m_model, &CloudAppDetailModel::generateSampleData);
    connect(m_delete, &QPushButton::clicked, this, &CloudAppDetailView::confirmDelete);
    return box;
}

// Runs on every busy change and at the end of every syncContent(), so it must be repeatable: texts
// are simply set again, and the one lasting change, the swap to the new key, is guarded by its own
// flag.
void CloudAppDetailView::syncSettings()
{
    // A busy change can come before the card is built. One test covers the sample, delete and
    // message widgets too, since buildSettings() makes them all together.
    if (!m_settingsColumn || !m_model->record())
        return;
    using Busy = CloudAppDetailModel::Busy;
    const MonitoredApp &record = *m_model->record();
    const Busy busy = m_model->busy();
    // Without the flag, each later call would build another block and drop the one the user may be
    // copying from. The swap also takes the Rotate button away, so this page offers no second
    // rotation.
    if (m_model->newKey() && !m_showsNewKey) {
        m_showsNewKey = true;
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("newKey"));
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(
            calloutLabel(QStringLiteral("New key \u2014 copy it now. The previous key stopped working.")));
        column->addWidget(
            new IngestSnippets(m_app, *m_model->newKey(), record.name.wire(), m_app.cloud().baseURL()));
        // replaceWidget() changes the item in place, so the new block keeps the key row's position
        // above the separator.
        delete m_settingsColumn->replaceWidget(m_keyBlock, block); // the old block's item is ours to free
        m_keyBlock->deleteLater();
        m_keyBlock = block;
        m_prompts->hide();
        // They lived in the block that goes.
        m_keyText = nullptr;
        m_rotate = nullptr;
    }
    if (m_keyText)
        // The prefix is the cloud's: a key's short start, isolated before our dots, so a long one
        // neither widens the page nor moves the dots.
        m_keyText->setText(OutsideText::sentence(
            QStringLiteral("%1\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"),
            Outside(record.ingestKeyPrefix.shown(keyPrefixShown, 1))));
    if (m_rotate) {
        m_rotate->setText(
            busy == Busy::Rotate ? QStringLiteral("Rotating\u2026") : QStringLiteral("Rotate Key"));
        // Any running action disables all the buttons, not just its own: while sample data is
        // generated, that button reads "Generating…" and both Rotate Key and Delete App are greyed
        // out.
        m_rotate->setEnabled(busy == Busy::None);
    }
    m_sample->setText(
        busy == Busy::Sample ? QStringLiteral("Generating\u2026") : QStringLiteral("Generate Sample Data"));
    m_sample->setEnabled(busy == Busy::None);
    m_delete->setEnabled(busy == Busy::None);
    m_deleteText->setText(OutsideText::shownWrapped(OutsideText::sentence(
        QStringLiteral("Delete %1 and all of its metrics. This can't be undone."), record.name)));
    m_message->setText(m_model->message()
            ? OutsideText::sentence(QStringLiteral("\u2713 %1"), *m_model->message())
            : ShownText());
    // A hidden label takes no room in the layout, so without a message no empty gap is left at the
    // end of the card.
    m_message->setVisible(m_model->message().has_value());
}

void CloudAppDetailView::confirmRotate()
{
    askDestructive(this, ShownText::ours(QStringLiteral("Rotate ingest key?")),
        ShownText::ours(QStringLiteral("The current key stops working immediately.")),
        ShownText::ours(QStringLiteral("Rotate Key")), [model = QPointer(m_model)](bool confirmed) {
            // The answer comes through a callback, and the model may have gone with its view by
            // then; the QPointer is null in that case and nothing is rotated.
            if (confirmed && model)
                model->rotate();
        });
}

void CloudAppDetailView::confirmDelete()
{
    // The title names the app when its record is there and falls back to a general question
    // otherwise, so this method needs no record to run.
    askDestructive(this,
        m_model->record() ? OutsideText::sentence(QStringLiteral("Delete %1?"), m_model->record()->name)
                          : ShownText::ours(QStringLiteral("Delete app?")),
        ShownText::ours(
            QStringLiteral("This permanently deletes the app and all of its metrics. This can't be undone.")),
        ShownText::ours(QStringLiteral("Delete Permanently")), [model = QPointer(m_model)](bool confirmed) {
            if (confirmed && model)
                model->deleteApp();
        });
}

void CloudAppDetailView::showEdit()
{
    if (!m_model->record())
        return;
    auto *sheet = new EditAppSheet(
        m_app, *m_model->record(),
        [model = QPointer(m_model)](const MonitoredApp &saved) {
            // The sheet reports the saved app later, so the model is held weakly here as well. Its
            // saved() is what updates the page, by way of contentChanged; the view changes nothing
            // itself.
            if (model)
                model->saved(saved);
        },
        this);
    sheet->open();
}

// Takes over `content`: the layout makes it a child of the dialog, and it is deleted with it. The
// call returns at once, because open() does not wait for the dialog to close.
void CloudAppDetailView::presentList(QWidget *content, const QString &title)
{
    auto *sheet = new QDialog(this);
    sheet->setWindowTitle(title);
    // No pointer to the dialog is kept, so it has to free itself. Each opening therefore starts
    // with a newly built list.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setMinimumSize(760, 520);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(content, 1);
    auto *buttons = new QDialogButtonBox;
    // The accept role is what makes the button box emit accepted() on a click, which the
    // connection below turns into closing the dialog.
    QPushButton *done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    layout->addWidget(buttons);
    sheet->open();
}

void CloudAppDetailView::showIssues()
{
    // The header offers the button only when this factory is set; the test keeps any other call
    // from invoking an empty function, which would throw.
    if (!m_views.errors)
        return;
    // The sheet's own stack: a row's ErrorRoute opens that group's page over the list.
    auto *box = new QWidget;
    // A child of the box, so the path lives as long as the list and the stack that refer to it and
    // goes when the dialog is deleted.
    auto *path = new NavPath(box);
    // The list and the stack must share one path: a route the list puts on it is what the stack
    // turns into a page.
    QWidget *list = m_views.errors(m_model->appId(), *path);
    // The factories are captured by copy, so the stack can build pages without reaching back into
    // this view.
    auto *stack = new NavStack(*path, list, [views = m_views](const QVariant &route) -> QWidget * {
        // The type is checked before value<ErrorRoute>(), which would otherwise turn an unrelated
        // route into a default ErrorRoute and ask for a group that was never chosen.
        if (route.metaType() != QMetaType::fromType<ErrorRoute>() || !views.errorDetail)
            return nullptr;
        return views.errorDetail(route.value<ErrorRoute>().id);
    });
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    presentList(box, QStringLiteral("Issues"));
}

void CloudAppDetailView::showUsers()
{
    // A single list without pages to open from it, so it goes into the dialog directly, with no
    // path or stack of its own.
    if (m_views.users)
        presentList(m_views.users(m_model->appId()), QStringLiteral("Users"));
}

} // namespace Pelorin

#include "moc_CloudAppDetailView.cpp"
