/*
 * Lays out the Disk & Health form and repaints it from HealthModel. The constructor builds the
 * widgets once and wires the buttons to the model's operations; results come back only through
 * signals, all of which lead to refresh, the one place that writes the figures. The threshold
 * field is the exception to plain display: its text is stored on Return or on leaving the field,
 * and refresh leaves it alone while it holds an uncommitted edit. The RunnerPane wraps the content
 * and is given the model's load to run.
 */
#include "Settings/System/HealthPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Runner/RunnerEndpoint.h"
#include "Settings/System/HealthModel.h"
#include "Settings/System/SysText.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/Clock.h"
#include "Shared/StandardizedPath.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Badges.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include "Widgets/EditSheet.h"
#include <QLabel>

#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// A dash stands for a figure the runner didn't give, so it isn't mistaken for 0 bytes. The double
// goes through saturatingInt64 because a plain cast of a value out of the integer's range is
// undefined.
QString healthBytes(std::optional<double> bytes)
{
    return bytes ? Fmt::byteCount(saturatingInt64(*bytes)) : QStringLiteral("—");
}

// The stretch comes first, which pushes the dot and its text to the right edge of the row.
QWidget *healthDotRow(StatusDot *dot, QLabel *text)
{
    return Row { Stretch(), dot, text, spacing(6), margins(0) }.emerge();
}

} // namespace

HealthPane::HealthPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new HealthModel(app, this))
    , m_total(PaneStyle::valueLabel(QStringLiteral("total")))
    , m_threshold(new QLineEdit)
    , m_warning(new QWidget)
    , m_warningSymbol(new QLabel)
    , m_warningText(new QLabel)
    , m_warningRetry(new QPushButton(tr("Try Again")))
    , m_statusDot(new StatusDot([] { return Theme::color(NamedColor::Secondary); }, 8))
    , m_status(PaneStyle::plainLabel(ShownText()))
    , m_databaseDot(new StatusDot([] { return Theme::color(NamedColor::Secondary); }, 8))
    , m_database(PaneStyle::plainLabel(ShownText()))
    , m_runs(PaneStyle::valueLabel(ShownText::ours(QStringLiteral("runs"))))
    , m_lastRun(PaneStyle::valueLabel(ShownText::ours(QStringLiteral("lastRun"))))
    , m_integrity(PaneStyle::plainLabel(ShownText()))
    , m_check(new QPushButton(tr("Check")))
    , m_version(PaneStyle::valueLabel(ShownText::ours(QStringLiteral("version"))))
    , m_migrations(PaneStyle::valueLabel(ShownText::ours(QStringLiteral("migrations"))))
    , m_migrated(PaneStyle::valueLabel(QStringLiteral("migrated")))
    , m_updatedRow(new QWidget)
    , m_updated(PaneStyle::captionLabel(ShownText()))
{
    HealthModel *model = m_model;
    auto *usage = new QWidget;
    // One bar and one byte label for each row of the model's breakdown, in the same order: runs,
    // recordings, beta testing, database. The rows must exist before the form below places them.
    for (int i = 0; i < 4; ++i) {
        m_bars[i] = new QProgressBar;
        m_bars[i]->setFixedWidth(140);
        m_bars[i]->setTextVisible(false);
        // The bars count in thousandths of the total; refresh scales its share to match.
        m_bars[i]->setRange(0, 1000);
        m_bytes[i] = new QLabel;
        m_bytes[i]->setFixedWidth(72);
        m_bytes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PaneStyle::useTabularDigits(m_bytes[i]);
        m_split[i] = Row { Stretch(), m_bars[i], m_bytes[i], spacing(8), margins(0) }.emerge();
    }
    Form { ShownText::ours(tr("Total")), m_total, br, ShownText::ours(tr("Workflow runs")), m_split[0], br,
        ShownText::ours(tr("Recordings")), m_split[1], br, ShownText::ours(tr("Beta testing")), m_split[2],
        br, ShownText::ours(tr("Database")), m_split[3] }
        .attachTo(usage);
    auto *showData = new QPushButton(tr("Show Data Folder in File Manager"));

    m_threshold->setObjectName(QStringLiteral("thresholdGb"));
    m_threshold->setFixedWidth(70);
    m_threshold->setAlignment(Qt::AlignRight);
    m_threshold->setAccessibleName(tr("GB"));
    Row { m_warningSymbol, sysGrow(m_warningText), m_warningRetry, margins(0) }.attachTo(m_warning);
    m_warningText->setWordWrap(true);
    m_warningRetry->setObjectName(QStringLiteral("warningRetry"));
    // Hidden until a warning check fails; refresh shows it from then on as long as the failure
    // stands.
    m_warningRetry->hide();
    connect(m_warningRetry, &QPushButton::clicked, this, [model] { detach(model->refreshWarning()); });

    m_check->setObjectName(QStringLiteral("check"));
    m_integrity->setObjectName(QStringLiteral("integrity"));
    m_integrity->setWordWrap(true);
    PaneStyle::limitLines(m_integrity, 2);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PaneStyle::limitLines(m_version, 2);
    for (QLabel *status : { m_status, m_database })
        PaneStyle::limitLines(status, 2);
    m_runs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *integrityLabel = PaneStyle::titleAndDetail(ShownText::ours(tr("Integrity check")),
        ShownText::ours(tr("Runs SQLite's integrity and foreign-key checks.")));
    auto *refreshButton = new QPushButton(tr("Refresh"));
    // Refresh sits in the same row as the time of the last load, so hiding that row hides the
    // button as well.
    Row { m_updated, Stretch(), refreshButton, margins(0) }.attachTo(m_updatedRow);

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Disk usage")),
                     Column { usage, Row { showData, Stretch() },
                         PaneStyle::captionLabel(
                             ShownText::ours(tr("Runs, recordings and beta-test artifacts plus the database. "
                                                "Clean up old runs under Screenshots & Storage."))) } },
            Group { ShownText::ours(tr("Low-space warning")),
                Column { Form { ShownText::ours(tr("Warn above")),
                             Row { Stretch(), m_threshold,
                                 PaneStyle::secondaryLabel(ShownText::ours(tr("GB"))) } },
                    m_warning,
                    PaneStyle::captionLabel(ShownText::ours(tr(
                        "Measures everything in the Pelorin data folder, including logs and backups."))) } },
            Group { ShownText::ours(tr("Health")),
                Column { Form { ShownText::ours(tr("Status")), healthDotRow(m_statusDot, m_status), br,
                             ShownText::ours(tr("Database")), healthDotRow(m_databaseDot, m_database), br,
                             ShownText::ours(tr("Runs stored")), m_runs, br,
                             ShownText::ours(tr("Last successful run")), m_lastRun },
                    Row { sysGrow(integrityLabel), m_integrity, m_check, margins(0) } } },
            Group { ShownText::ours(tr("Schema")),
                Form { ShownText::ours(tr("Version")), m_version, br,
                    ShownText::ours(tr("Migrations applied")), m_migrations, br,
                    ShownText::ours(tr("Last migrated")), m_migrated } },
            m_updatedRow });

    // The constructor doesn't call load itself. The gate receives it as a function, along with the
    // state that reports its progress.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(showData, &QPushButton::clicked, this, [] { sysOpenFolder(RunnerEndpoint::pelorinHome()); });
    // The threshold is the computer's own setting, taken as its editing finishes: nothing of it is
    // left unsaved.
    markNotAnEdit(m_threshold);
    // On Return, QLineEdit emits returnPressed before editingFinished. commitThreshold clears the
    // modified flag, so the handler below finds nothing left to do and the value isn't stored
    // twice.
    connect(m_threshold, &QLineEdit::returnPressed, this, &HealthPane::commitThreshold);
    connect(m_threshold, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field without typing must not store anything: the field shows a rounded
        // figure, and writing that back would change a threshold such as 5.04 to 5.
        if (!m_threshold->isModified())
            return;
        bool ok = false;
        const double value = QLocale().toDouble(m_threshold->text(), &ok);
        // Cleared before the value is stored or refresh is called, since refresh skips a field
        // that is still modified.
        m_threshold->setModified(false);
        if (ok)
            m_model->setThresholdGb(value);
        else
            refresh();
    });
    connect(m_check, &QPushButton::clicked, this, [model] { model->runIntegrity(); });
    connect(refreshButton, &QPushButton::clicked, this, [model] { detach(model->load()); });
    connect(model, &HealthModel::changed, this, &HealthPane::refresh);
    // Starting or ending an operation changes the Check button's text and state, which changed
    // alone wouldn't announce at the start.
    connect(&model->state(), &PaneState::busyChanged, this, &HealthPane::refresh);
    // The warning symbol is a finished pixmap in the old scheme's colour, so a new scheme needs a
    // full repaint.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &HealthPane::refresh);
    refresh();
}

// The field loses focus while the widgets are torn down and says its editing finished: by then
// this pane is gone.
HealthPane::~HealthPane()
{
    // The child widgets are deleted by the QWidget base after this body. This drops both threshold
    // handlers, whose code would otherwise run on a pane whose members are gone.
    m_threshold->disconnect(this);
}

// Return stores the value and also asks the runner at once, where leaving the field only stores
// it. Text that isn't a number in the user's locale is dropped: the check then runs with the
// stored threshold, and the changed that follows it puts that value back in the field.
void HealthPane::commitThreshold()
{
    bool ok = false;
    const double value = QLocale().toDouble(m_threshold->text(), &ok);
    m_threshold->setModified(false);
    if (ok)
        m_model->setThresholdGb(value);
    detach(m_model->refreshWarning());
}

// Writes the whole form from the model's present values on each call, whichever signal came. It
// has to work before the first load too, when the optionals are empty and the breakdown has no
// rows.
void HealthPane::refresh()
{
    const HealthModel &model = *m_model;
    const auto total = model.total();
    m_total->setText(healthBytes(total));
    // The split needs a total above zero: it is the divisor of the shares below. Otherwise the
    // four rows are hidden and their bars set to 0.
    const bool split = total && *total > 0;
    for (int i = 0; i < 4; ++i) {
        PaneStyle::setRowShown(m_split[i], split);
        // The index is checked because the breakdown stays empty until a load has read the disk
        // use.
        const std::optional<double> bytes
            = i < model.breakdown().size() ? model.breakdown().at(i).bytes : std::nullopt;
        // With 50 of 200 bytes the share is 0.25 and the bar stands at 250 of 1000. The clamp
        // keeps a part larger than the total at a full bar and a negative one at an empty bar.
        m_bars[i]->setValue(split && bytes ? int(std::clamp(*bytes / *total, 0.0, 1.0) * 1000) : 0);
        m_bytes[i]->setText(healthBytes(bytes));
    }
    // What the user is typing stays until it is committed; then the stored (clamped) value shows.
    if (!m_threshold->isModified())
        m_threshold->setText(model.fmtGb(std::nullopt));

    const auto warning = model.warningLine();
    m_warning->setVisible(warning.has_value());
    if (warning) {
        // A failed check raises the same alarm as an exceeded limit, even when the last figure was
        // within it; only the failure brings the retry button.
        const bool alarm = warning->exceeded || warning->failed;
        const NamedColor tint = alarm ? NamedColor::Orange : NamedColor::Secondary;
        m_warningSymbol->setPixmap(PaneStyle::symbolLabel(
            alarm ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle"),
            tint, 16, this)
                                       ->pixmap());
        m_warningText->setText(warning->text);
        m_warningRetry->setVisible(warning->failed);
        sysTinted(m_warningText, tint);
    }

    // Empty records stand in until health is read, so the rows below show "Unknown", a
    // secondary-coloured dot and dashes with no case of their own.
    const SysHealth health = model.health().value_or(SysHealth());
    const SysDatabaseHealth database = health.database.value_or(SysDatabaseHealth());
    const auto status = health.status;
    const auto dbStatus = database.status;
    // The dot gets a function, not a colour, so the theme is asked when the function runs. The
    // status is captured by value, as the local is gone by then.
    m_statusDot->setColor([status] { return Theme::color(HealthModel::color(status)); });
    m_status->setText(HealthModel::statusText(status));
    // A status the pane has no word for is the runner's text: it wraps inside the pane, where our
    // own words keep to their line (a wrapping label asks for a quarter of its text's width).
    m_status->setWordWrap(!HealthModel::hasWordFor(status));
    m_database->setWordWrap(!HealthModel::hasWordFor(dbStatus));
    m_databaseDot->setColor([dbStatus] { return Theme::color(HealthModel::color(dbStatus)); });
    m_database->setText(HealthModel::databaseText(dbStatus, healthBytes(database.sizeBytes)));
    m_runs->setText(database.totalRuns ? QLocale().toString(*database.totalRuns) : QStringLiteral("—"));
    const auto lastDate = health.lastSuccessfulRun;
    m_lastRun->setText(lastDate ? SysText::relative(*lastDate, m_app.clock().now()) : QStringLiteral("—"));

    const auto integrity = model.integrityLine();
    m_integrity->setVisible(integrity.has_value());
    if (integrity) {
        // The mark is ours and the text may be the runner's, so they go in as separate parts: a
        // passed check reads "✓ Passed".
        m_integrity->setText(OutsideText::sentence(QStringLiteral("%1 %2"),
            OutsideText::Ours { integrity->passed ? QStringLiteral("✓") : QStringLiteral("✕") },
            integrity->text));
        sysTinted(m_integrity, integrity->passed ? NamedColor::Green : NamedColor::Red);
    }
    // Must be the name runIntegrity starts its operation under; the button stays disabled while
    // that one is busy.
    const bool checking = model.state().isBusy(QStringLiteral("integrity"));
    m_check->setEnabled(!checking);
    m_check->setText(checking ? tr("Checking…") : tr("Check"));

    const SysSchema schema = model.schema().value_or(SysSchema());
    m_version->setText(
        schema.schemaVersion ? schema.schemaVersion->wrapped(OutsideText::rowLimit, 2) : tr("unknown"));
    m_version->setToolTip(schema.schemaVersion.value_or(Outside()).toolTip());
    // Written without the locale's digit grouping, unlike the number of runs above.
    m_migrations->setText(
        schema.totalMigrations ? QString::number(*schema.totalMigrations) : QStringLiteral("—"));
    const auto migrated = schema.appliedAt;
    // Without a migration date the whole row goes, where other missing figures show a dash.
    PaneStyle::setRowShown(m_migrated, migrated.has_value());
    m_migrated->setText(SysText::dateTime(migrated));

    // The time is set only by a load that read the disk use, so the row appears after the first
    // such load. The age is worked out here and stays as written until the next refresh.
    m_updatedRow->setVisible(model.loadedAt().has_value());
    if (model.loadedAt())
        m_updated->setText(tr("Updated %1").arg(SysText::relative(*model.loadedAt(), m_app.clock().now())));
}

} // namespace Pelorin

#include "moc_HealthPane.cpp"
