/*
 * Shows the backup state as a form and a list inside a runner gate, and turns clicks into calls on
 * the model. A control changes a copy of the settings and hands it to setSettings; the model then
 * emits changed, and refresh and rebuildList write its state back into the widgets. PaneState's
 * busy signal runs the same two, because buttons and progress rows depend on the operation under
 * way. A restore starts only from a sheet with a typed confirmation.
 */
#include "Settings/System/BackupsPane.h"

#include "AppModel/AppModel.h"
#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneList.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Platform/FileReveal.h"
#include "Settings/System/BackupsModel.h"
#include "Settings/System/SysProgressRow.h"
#include "Settings/System/SysText.h"
#include "Settings/System/SysWidgets.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

// The order has to match the options given to m_schedule: segment 0 is Off, 1 Daily, 2 Weekly. The
// array is read both ways, from index to value on a click and from value to index in refresh.
const QString backupsScheduleValues[]
    = { QStringLiteral("disabled"), QStringLiteral("daily"), QStringLiteral("weekly") };

} // namespace

// m_keep and m_actions start as null because they are built from the model in the body. They have
// to exist before the layout takes them and before the first refresh, which uses m_actions.
BackupsPane::BackupsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new BackupsModel(app, this))
    , m_restartBox(new PaneStyle::TintedBox(NamedColor::Blue, 0.08))
    , m_restart(new QPushButton(tr("Restart Runner")))
    , m_last(PaneStyle::captionLabel(ShownText()))
    , m_backUp(new QPushButton(tr("Back Up Now")))
    , m_copying(new SysProgressRow(ShownText::ours(tr("Copying the database…"))))
    , m_warning(new QWidget)
    , m_schedule(new SegmentedControl)
    , m_keep(nullptr)
    , m_folder(new QLineEdit)
    , m_choose(new QPushButton(tr("Choose…")))
    , m_openFolder(sysIconButton(QStringLiteral("folder"), tr("Show in Folder")))
    , m_problem(PaneStyle::captionLabel(ShownText()))
    , m_actions(nullptr)
    , m_listTitle(new QLabel)
    , m_none(new EmptyLine(ShownText::ours(tr("No backups yet."))))
    , m_list(new PaneList)
    , m_restoring(new SysProgressRow(ShownText::ours(tr("Restoring… don't quit Pelorin."))))
{
    // The lambdas below capture this pointer. The model is the pane's child, so it lives until the
    // pane is destroyed.
    BackupsModel *model = m_model;
    const auto observe = [model](QObject *context, std::function<void()> onChange) {
        return QObject::connect(model, &BackupsModel::changed, context, std::move(onChange));
    };
    // Binds the number field to one member of the settings. The count arrives as 64 bits and is
    // clamped before it is narrowed to int: 5,000,000,000 becomes 1,000,000 and -3 becomes 0.
    const PaneValue<int> keep(
        [model] { return int(std::clamp<qint64>(model->settings().retentionCount, 0, 1000000)); },
        [model](const int &value) {
            // setSettings takes the settings whole, so the current ones are copied and one member
            // replaced; the schedule and folder in the form are kept.
            auto settings = model->settings();
            settings.retentionCount = value;
            model->setSettings(settings);
        },
        observe);
    m_keep = new IntField(ShownText::ours(tr("Keep")), keep, 1, 100, ShownText::ours(tr("backups")));

    m_restart->setDefault(true);
    auto *restartText = new QLabel(tr("Database restored. Restart the runner to load it."));
    Row { PaneStyle::symbolLabel(QStringLiteral("arrow.triangle.2.circlepath"), NamedColor::Blue),
        restartText, Stretch(), m_restart }
        .attachTo(m_restartBox);

    m_backUp->setMinimumWidth(90);
    auto *warningText = new QLabel(tr("No backup in the last 7 days."));
    QPalette orange = warningText->palette();
    orange.setColor(QPalette::WindowText, Theme::color(NamedColor::Orange));
    warningText->setPalette(orange);
    Row { PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange),
        warningText, Stretch(), margins(0) }
        .attachTo(m_warning);

    m_schedule->setOptions({ tr("Off"), tr("Daily"), tr("Weekly") });
    m_folder->setObjectName(QStringLiteral("backupDir"));
    // The path can't be typed; chooseFolder is what changes it.
    m_folder->setReadOnly(true);
    m_folder->setFrame(false);
    m_folder->setFont(PaneStyle::monospaced(0.92));
    // The folder row fits a pane beside the agent in the smallest window; the path scrolls in it.
    m_folder->setMinimumWidth(140);
    m_problem->setObjectName(QStringLiteral("dirProblem"));
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_problem->setPalette(red);
    m_actions = PaneActions::forState(model->state(), [model] { model->saveSettings(); });
    QFont headline = m_listTitle->font();
    headline.setBold(true);
    m_listTitle->setFont(headline);
    m_list->setObjectName(QStringLiteral("backups"));
    connect(m_list, &PaneList::actionClicked, this, [this](int row) {
        // Rows are filled in the order of backups(), so a row number is an index into it. The
        // check covers a list that has become shorter since the row was drawn.
        if (row < m_model->backups().size())
            restoreSheet(m_model->backups().at(row));
    });
    connect(m_list, &PaneList::secondaryClicked, this, [this](int row) {
        if (row < m_model->backups().size())
            reveal(m_model->backups().at(row));
    });

    m_last->setObjectName(QStringLiteral("lastBackup"));
    auto *lastRow = new QWidget;
    Column { PaneStyle::plainLabel(ShownText::ours(tr("Last backup"))), m_last, spacing(1), margins(0) }
        .attachTo(lastRow);
    // The date and size take the row's width up to the button, not a narrow wrapped column.
    lastRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { m_restartBox,
            Group { ShownText::ours(tr("Backup")),
                Column { Row { Item(lastRow), m_backUp }, m_copying, m_warning,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Backs up the runner database (runs, projects, findings, "
                                           "settings). Screenshots and videos aren't included."))) } },
            Group { ShownText::ours(tr("Schedule")),
                Column { Form { ShownText::ours(tr("Automatic backups")), m_schedule, br, m_keep, br,
                             ShownText::ours(tr("Folder")), Row { m_folder, m_choose, m_openFolder } },
                    m_problem, m_actions,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Older backups beyond the limit are deleted automatically."))) } },
            Column { m_listTitle, m_none, m_list, m_restoring } });

    // The gate is given load as a function along with the content it covers. The settings the
    // model starts with are placeholders until the first answer.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_restart, &QPushButton::clicked, this, [model] { model->restartRunner(); });
    connect(m_backUp, &QPushButton::clicked, this, [model] { model->backUpNow(); });
    connect(m_schedule, &SegmentedControl::activated, this, [model](int index) {
        // Only 0 to 2 have an entry in backupsScheduleValues.
        if (index < 0 || index > 2)
            return;
        auto settings = model->settings();
        settings.schedule = Outside(backupsScheduleValues[index]);
        model->setSettings(settings);
    });
    connect(m_choose, &QPushButton::clicked, this, &BackupsPane::chooseFolder);
    connect(m_openFolder, &QPushButton::clicked, this, &BackupsPane::openSaved);
    connect(model, &BackupsModel::changed, this, &BackupsPane::refresh);
    connect(model, &BackupsModel::changed, this, &BackupsPane::rebuildList);
    connect(&model->state(), &PaneState::busyChanged, this, &BackupsPane::refresh);
    connect(&model->state(), &PaneState::busyChanged, this, &BackupsPane::rebuildList);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BackupsPane::refresh);
    // No signal has come yet, so both run once by hand to fill the widgets from the model's
    // starting state.
    refresh();
    rebuildList();
}

QPushButton *BackupsPane::saveButton() const
{
    return m_actions->saveButton();
}

// Works everything out from the model and its busy state and remembers nothing between calls, so
// it can run after any change, however often.
void BackupsPane::refresh()
{
    const BackupsModel &model = *m_model;
    const PaneState &state = model.state();
    const bool copying = state.isBusy(QStringLiteral("backup"));
    // A backup and a restore keep each other out: either one disables the Back Up Now button, but
    // only a backup changes its label and shows the copying row.
    const bool working = copying || state.isBusy(QStringLiteral("restore"));
    m_restartBox->setVisible(model.restoredNeedsRestart());
    // The relative part is measured against the app's clock at this moment, so it moves on only
    // when refresh runs again.
    m_last->setText(model.lastBackupAt() ? SysText::dateTime(*model.lastBackupAt()) + QStringLiteral(" (")
                + SysText::relative(*model.lastBackupAt(), m_app.clock().now()) + u')'
                                         : tr("Never"));
    m_backUp->setText(copying ? tr("Backing up…") : tr("Back Up Now"));
    m_backUp->setEnabled(!working);
    m_copying->setVisible(copying);
    // While a copy is being made, the progress row takes the warning's place.
    m_warning->setVisible(model.warnNoBackup() && !copying);
    // Stays -1 for a schedule that isn't one of the three. A value such as "hourly" is still kept
    // in the settings and goes back to the runner on a save, unless the user picks a segment.
    int index = -1;
    for (int i = 0; i < 3; ++i) {
        if (backupsScheduleValues[i] == model.settings().schedule)
            index = i;
    }
    m_schedule->setCurrentIndex(index);
    sysShowPath(m_folder, model.settings().backupDir, QStringLiteral("—"));
    // The field shows the form's folder, but the button opens the saved one. After a first folder
    // is chosen, the button stays hidden until the save has been read back.
    m_openFolder->setVisible(!model.saved().backupDir.isEmpty());
    const auto problem = model.dirProblem();
    m_problem->setText(problem.value_or(QString()));
    // With no folder set there is a problem from the start. It is shown only once the user has
    // changed something, while the save button is disabled in either case.
    m_problem->setVisible(problem && model.hasChanges());
    m_actions->setSaveDisabled(!model.hasChanges() || problem.has_value());
    m_listTitle->setText(tr("Backups (%1)").arg(model.backups().size()));
    m_restoring->setVisible(state.isBusy(QStringLiteral("restore")));
}

// Builds new rows from the model's sorted list each time; the row order is what the click handlers
// in the constructor rely on.
void BackupsPane::rebuildList()
{
    const BackupsModel &model = *m_model;
    const bool working
        = model.state().isBusy(QStringLiteral("backup")) || model.state().isBusy(QStringLiteral("restore"));
    QList<PaneListRow> rows;
    for (const SysBackup &backup : model.backups()) {
        PaneListRow row;
        row.title = ShownText::ours(SysText::dateTime(backup.createdAt));
        row.lines = { SysText::backupFileText(backup.filename, backup.size) };
        row.action = ShownText::ours(tr("Restore…"));
        // Only the restore is held back while an operation runs. Showing the file asks nothing of
        // the runner, so that button isn't tied to it.
        row.actionEnabled = !working;
        row.secondarySymbol = QStringLiteral("magnifyingglass");
        row.secondaryToolTip = ShownText::ours(tr("Show in Folder"));
        rows.append(std::move(row));
    }
    m_list->setRows(std::move(rows));
    m_none->setVisible(model.backups().isEmpty());
    m_list->setVisible(!model.backups().isEmpty());
}

// Asks for the typed confirmation and starts the restore only from its Restore button. Cancel
// leaves the model untouched.
void BackupsPane::restoreSheet(const SysBackup &backup)
{
    // A sheet from an earlier click is closed first, so two backups are never up for confirmation
    // at once.
    if (m_sheet)
        m_sheet->close();
    auto *sheet = new QDialog(this);
    m_sheet = sheet;
    markNotAnEdit(sheet); // a question: typing RESTORE answers it
    sheet->setWindowTitle(tr("Restore this backup?"));
    sheet->setWindowModality(Qt::WindowModal);
    // Each call builds a new sheet, so a closed one deletes itself instead of piling up as a child
    // of the pane.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // 440 for the content plus the layout's margin of 24 on both sides, 488 in all.
    sheet->setFixedWidth(440 + 48);
    auto *title = new QLabel(tr("Restore this backup?"));
    title->setFont(pageTitleFont(title->font()));
    QPalette orange = title->palette();
    orange.setColor(QPalette::WindowText, Theme::color(NamedColor::Orange));
    title->setPalette(orange);
    auto *text = PaneStyle::plainLabel(ShownText::ours(
        tr("The current database is replaced with the backup from %1. Everything recorded since then — runs, "
           "findings, projects and settings — is lost. Stop running tests first; the runner restarts "
           "afterwards.")
            .arg(SysText::dateTime(backup.createdAt))));
    text->setWordWrap(true);
    auto *hint = PaneStyle::secondaryLabel(ShownText::ours(tr("Type RESTORE to confirm.")));
    hint->setFont(Theme::callout(hint->font()));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("confirm"));
    field->setPlaceholderText(QStringLiteral("RESTORE"));
    auto *cancel = new QPushButton(tr("Cancel"));
    auto *restore = new QPushButton(tr("Restore"));
    restore->setObjectName(QStringLiteral("confirmRestore"));
    // As the default button it answers the Enter key, but while it is disabled Enter does nothing,
    // so the word has to be typed first.
    restore->setDefault(true);
    restore->setEnabled(false);
    Column { Row { PaneStyle::symbolLabel(
                       QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange, 20),
                 title, Stretch() },
        text, hint, field, Row { Stretch(), cancel, restore }, spacing(14), margins(24) }
        .attachTo(sheet);
    connect(field, &QLineEdit::textChanged, restore,
        [restore](const QString &typed) { restore->setEnabled(BackupsModel::confirms(typed)); });
    connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    // The backup is captured by value because the model's list may be replaced while the sheet is
    // open, and the restore has to name the copy the user was asked about.
    connect(restore, &QPushButton::clicked, this, [this, sheet, backup] {
        sheet->accept();
        m_model->restore(backup);
    });
    // open returns at once, unlike exec; the answer arrives through the connections above.
    sheet->open();
}

void BackupsPane::chooseFolder()
{
    BackupsModel *model = m_model;
    // Changes only the form. Through changed, refresh then shows the new path and any problem with
    // it; the runner hears of it when the user saves.
    sysChooseFolder(this, tr("Choose a backup folder"), [model](const QString &folder) {
        auto settings = model->settings();
        settings.backupDir = Outside(folder);
        model->setSettings(settings);
    });
}

void BackupsPane::openSaved()
{
    sysOpenFolder(m_model->saved().backupDir.wire());
}

// Shows the backup's file where it can be found and otherwise opens the saved folder, so the click
// still leads somewhere near the copy.
void BackupsPane::reveal(const SysBackup &backup)
{
    const auto path = m_model->backupPath(backup);
    // Two cases fall through to the folder: the name isn't one plain segment, so there is no path,
    // or no regular file lies at that path on this machine.
    if (path && QFileInfo(*path).isFile()) {
        revealFile(*path, [this] { openSaved(); });
        return;
    }
    openSaved();
}

} // namespace Pelorin

#include "moc_BackupsPane.cpp"
