/*
 * Builds the form for starting a test run and ties it to a StartAppTestModel, which holds the
 * state. An edit goes into the model, the model answers with `changed`, and sync() redraws notes,
 * visible sections, scenario rows, errors and the start button from what the model then says. The
 * scenario names are read when the sheet is first shown and again from the reload banner. Start is
 * the model's work too: its `started` signal closes the sheet and passes the run id to the caller.
 */
#include "AppTesting/StartAppTestSheet.h"
#include "Shared/OutsideText.h"

#include "TestingKit/TestingFields.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/NamePicker.h"
#include "Widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pelorin {

// The model is a child of the sheet and goes with it. The widgets are made without a parent and
// get one when their layout is installed, so each must end up in a layout below.
StartAppTestSheet::StartAppTestSheet(WFRunnerLink runner, const AppTestProject &project,
    std::function<void(const QString &runId)> onStart, QWidget *parent)
    : EditSheet(parent)
    , m_model(new StartAppTestModel(runner, project, this))
    , m_environment(new QComboBox)
    , m_dryRun(new QCheckBox(tr("Dry run")))
    , m_dryRunNote(testingCaption())
    , m_runSections(new QWidget)
    , m_pr(new QLineEdit)
    , m_viewports(new TestingViewportPicker)
    , m_viewportNote(testingCaption())
    , m_filter(new QCheckBox(tr("Only run selected scenarios")))
    , m_filterNote(testingCaption(tr("Saved scenarios and scenarios from the last run appear here.")))
    , m_choices(new QWidget)
    , m_choiceCount(testingCaption())
    , m_choiceRows(new QVBoxLayout)
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/StartAppTestSheet.cpp")))
    , m_start(new QPushButton)
{
    setWindowTitle(OutsideText::sentence(QStringLiteral("Run %1"), project.name));
    setFixedWidth(540);
    setMaximumHeight(720);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *title
        = textLabel(OutsideText::sentence(QStringLiteral("Run %1"), project.name), 1.25, QFont::DemiBold);
    column->addWidget(title);

    auto *basics = new QFormLayout;
    // Filled before currentIndexChanged is connected: the first item added becomes current, and
    // that must not count as an edit. The visible text is for reading; the item's data carries the
    // name in its wire() form, and that is what the form receives.
    for (const AppTestEnvironment &environment : project.environments)
        m_environment->addItem(
            OutsideText::sentence(QStringLiteral("%1 \u2014 %2"), environment.name, environment.url),
            environment.name.wire());
    fitNamePicker(m_environment, 40);
    basics->addRow(tr("Environment"), m_environment);
    basics->addRow(QString(), m_dryRun);
    basics->addRow(QString(), m_dryRunNote);
    column->addLayout(basics);

    // Whatever sits in this widget hides as one on a dry run, which is why the scenario source has
    // its own form apart from the basics above.
    auto *runColumn = new QVBoxLayout(m_runSections);
    runColumn->setContentsMargins(0, 0, 0, 0);
    auto *source = new QFormLayout;
    auto *repo = new QRadioButton(tr("Analyze repository"));
    auto *explore = new QRadioButton(tr("Explore the live app"));
    // Matches the form's default mode, "repo", and is set before the buttons are connected, so
    // nothing is written back.
    repo->setChecked(true);
    auto *modes = new QVBoxLayout;
    modes->addWidget(repo);
    modes->addWidget(explore);
    source->addRow(tr("Scenario source"), modes);
    m_pr->setPlaceholderText(tr("Optional \u2014 focus on changed routes"));
    source->addRow(tr("Pull request"), m_pr);
    runColumn->addLayout(source);
    testingAlignForms({ basics, source });
    auto *viewportBox = new QGroupBox(tr("Viewports"));
    auto *viewportColumn = new QVBoxLayout(viewportBox);
    // The picker starts from the model's viewports, again before its signal is connected.
    m_viewports->setSelection(m_model->form().viewports);
    viewportColumn->addWidget(m_viewports);
    viewportColumn->addWidget(m_viewportNote);
    runColumn->addWidget(viewportBox);
    auto *scenarioBox = new QGroupBox(tr("Scenarios"));
    auto *scenarioColumn = new QVBoxLayout(scenarioBox);
    scenarioColumn->addWidget(m_filter);
    scenarioColumn->addWidget(m_filterNote);
    auto *choiceColumn = new QVBoxLayout(m_choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    auto *choiceBar = new QHBoxLayout;
    auto *all = new QPushButton(tr("All"));
    auto *none = new QPushButton(tr("None"));
    choiceBar->addWidget(all);
    choiceBar->addWidget(none);
    choiceBar->addStretch();
    choiceBar->addWidget(m_choiceCount);
    choiceColumn->addLayout(choiceBar);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(160);
    auto *rows = new QWidget;
    m_choiceRows->setSpacing(4);
    // The layout goes in before setWidget(): a scroll area doesn't show a widget that gets its
    // layout afterwards.
    rows->setLayout(m_choiceRows);
    scroll->setWidget(rows);
    choiceColumn->addWidget(scroll);
    scenarioColumn->addWidget(m_choices);
    runColumn->addWidget(scenarioBox);
    column->addWidget(m_runSections);

    // Reload uses the same task runner and the same read as the first load in showEvent().
    m_namesError = ErrorBanner::forReload(QStringLiteral("AppTesting/StartAppTestSheet.cpp"), [this] {
        m_names.start([this](CancellationToken cancel) { return m_model->loadScenarioNames(cancel); });
    });
    column->addWidget(m_namesError);
    column->addWidget(m_banner);
    // Retry starts the run again; the banner's close only hides it.
    m_banner->setRetry([this] { m_model->retry(); });
    column->addStretch();
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"));
    // Buttons in a dialog are auto-default, so a focused Cancel would take the Return key. Without
    // that, Return still goes to Start, the default button.
    cancel->setAutoDefault(false);
    footer->addWidget(cancel);
    m_start->setDefault(true);
    footer->addWidget(m_start);
    column->addLayout(footer);

    connect(m_environment, &QComboBox::currentIndexChanged, this, [this] {
        m_model->form().environment = m_environment->currentData().toString();
        m_model->formEdited();
    });
    connect(m_dryRun, &QCheckBox::toggled, this, [this](bool on) {
        m_model->form().dryRun = on;
        m_model->formEdited();
    });
    // Listening to one button is enough: the two exclude each other, so choosing the repository
    // switches explore off and arrives here with `on` false, which gives "repo".
    connect(explore, &QRadioButton::toggled, this, [this](bool on) {
        m_model->form().mode = on ? QStringLiteral("explore") : QStringLiteral("repo");
        m_model->formEdited();
    });
    // The text goes in as typed, unchecked. sync() doesn't write to this field, so redrawing can't
    // move the cursor while the user types.
    connect(m_pr, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->form().prNumber = text;
        m_model->formEdited();
    });
    connect(m_viewports, &TestingViewportPicker::selectionChanged, this, [this] {
        m_model->form().viewports = m_viewports->selection();
        m_model->formEdited();
    });
    connect(m_filter, &QCheckBox::toggled, this, [this](bool on) {
        m_model->form().filterOn = on;
        m_model->formEdited();
    });
    connect(all, &QPushButton::clicked, this, [this] { m_model->chooseAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { m_model->chooseAll(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped on purpose: its outcome comes back through the model, as
    // `started` on success or as an error that sync() puts in the banner.
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_model->canStart())
            (void)m_model->start();
    });
    // The sheet closes before the caller opens the run. Deletion on close waits for the event
    // loop, so the captured onStart is still there after accept(). It may be empty.
    connect(m_model, &StartAppTestModel::started, this, [this, onStart](const QString &runId) {
        accept();
        if (onStart)
            onStart(runId);
    });
    connect(m_model, &StartAppTestModel::changed, this, &StartAppTestSheet::sync);
    // Draws the first state by hand, as `changed` comes only with a later change.
    sync();
}

// Returns at once, since open() doesn't wait for the dialog to finish. The pointer is good only
// until the sheet closes, so the result travels through onStart.
StartAppTestSheet *StartAppTestSheet::present(WFRunnerLink runner, const AppTestProject &project,
    std::function<void(const QString &runId)> onStart, QWidget *parent)
{
    auto *sheet = new StartAppTestSheet(runner, project, std::move(onStart), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

void StartAppTestSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes each time the sheet is shown again, for instance after being hidden; the
    // names are read on the first one.
    if (m_shown)
        return;
    m_shown = true;
    m_names.start([this](CancellationToken cancel) { return m_model->loadScenarioNames(cancel); });
}

void StartAppTestSheet::rebuildChoices()
{
    // Ticking a row leads back here through setChosen(), `changed` and sync(). With unchanged
    // names the rows must stay, or the box whose toggled signal is still running would be deleted
    // under it.
    if (m_choiceNames == m_model->knownScenarios())
        return;
    m_choiceNames = m_model->knownScenarios();
    // A layout item taken out belongs to the caller and doesn't own its widget, so both are
    // deleted, the widget first.
    while (QLayoutItem *item = m_choiceRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &name : m_choiceNames) {
        auto *box = new QCheckBox(Outside(name).action());
        // The label is a form for display and may differ from the name; the object name keeps the
        // exact one, which sync() looks up in the chosen set.
        box->setObjectName(name);
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { m_model->setChosen(name, on); });
        m_choiceRows->addWidget(box);
    }
}

void StartAppTestSheet::sync()
{
    const StartAppTestModel::Form &form = m_model->form();
    m_dryRunNote->setText(form.dryRun
            ? tr("Generates and previews scenarios without opening a browser. Nothing is executed.")
            : tr("Opens a visible browser window that closes when the run finishes."));
    m_runSections->setVisible(!form.dryRun);
    const qsizetype viewports = form.viewports.size();
    // One arg() fills both places: two viewports give "at all 2 viewports (2× the results)". With
    // none or one the note is hidden.
    m_viewportNote->setText(
        tr("Each scenario runs at all %1 viewports (%1\u00D7 the results).").arg(viewports));
    m_viewportNote->setVisible(viewports >= 2);
    const bool known = !m_model->knownScenarios().isEmpty();
    m_filter->setEnabled(known);
    m_filterNote->setVisible(!known);
    // Switching the filter off hides the rows but leaves the chosen names alone, so the ticks are
    // back when it is switched on again.
    m_choices->setVisible(known && form.filterOn);
    rebuildChoices();
    for (int i = 0; i < m_choiceRows->count(); ++i) {
        if (auto *box = qobject_cast<QCheckBox *>(m_choiceRows->itemAt(i)->widget())) {
            // Without the blocker, setChecked() would emit toggled and call setChosen() from
            // inside the redraw, starting another sync() for each box that differs, for instance
            // after "All".
            QSignalBlocker block(box);
            box->setChecked(m_model->chosen().contains(box->objectName()));
        }
    }
    m_choiceCount->setText(
        tr("%1 of %2").arg(m_model->chosen().size()).arg(m_model->knownScenarios().size()));
    m_banner->setVisible(m_model->error().has_value());
    m_banner->setMessage(m_model->error().value_or(ShownText()));
    m_namesError->showReload(m_model->namesState(), true);
    m_start->setText(m_model->startTitle());
    m_start->setEnabled(m_model->canStart());
}

} // namespace Pelorin

#include "moc_StartAppTestSheet.cpp"
