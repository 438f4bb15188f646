/*
 * Builds the start-run dialog and keeps it in step with BetaStartRunModel. User input travels one
 * way: a widget signal changes the model's form, mostly through its edit() call. The way back is
 * sync(), which runs at the end of construction and on the model's changed signal and writes the
 * whole form into the widgets. Widgets whose signals also fire on programmatic changes are blocked
 * there, so a refresh is not taken for an edit. The list of tests loads on first show, and the
 * dialog is accepted when the model emits closeRequested, not on the click on Start.
 */
#include "BetaTesting/BetaStartRunSheet.h"
#include "Shared/OutsideText.h"

#include "BetaTesting/BetaStartRunModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Shared/TaskRunner.h"
#include "Shared/TitleCase.h"
#include "TestingKit/TestingFields.h"
#include "Widgets/Badges.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/NamePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

// The initializers create the widgets without a parent; the layouts below adopt them once their
// layout belongs to a widget. m_browsers and m_testsError are filled only in the body, and sync()
// uses both, so it has to stay the last call.
BetaStartRunSheet::BetaStartRunSheet(BetaStartRunModel &model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
    , m_test(new QComboBox)
    , m_objective(new QLineEdit)
    , m_objectiveLabel(new QLabel(tr("Objective")))
    , m_note(testingCaption())
    , m_liveView(new QComboBox)
    , m_pages(betaStepper(1, 500, 5, QStringLiteral("pages")))
    , m_interactions(betaStepper(5, 2000, 10, QStringLiteral("interactions")))
    , m_minutes(new QLineEdit)
    , m_stopOnCritical(new QCheckBox(tr("Stop at the first critical finding")))
    , m_edgeCases(new QCheckBox(tr("Edge cases (empty, long and invalid input)")))
    , m_accessibility(new QCheckBox(tr("Accessibility (axe-core)")))
    , m_performance(new QCheckBox(tr("Performance (LCP, FCP, CLS)")))
    , m_visual(new QCheckBox(tr("Visual regression against the last run")))
    , m_throttle(new QComboBox)
    , m_headless(new QCheckBox(tr("Headless")))
    , m_viewportsToggle(new QToolButton)
    , m_viewports(new TestingViewportPicker)
    , m_geo(new QCheckBox(tr("Geo-distributed (run once per configured region)")))
    , m_banner(new ErrorBanner(QStringLiteral("BetaTesting/BetaStartRunSheet.cpp")))
    , m_start(new QPushButton(tr("Start")))
{
    const ShownText title
        = OutsideText::sentence(QStringLiteral("Start Beta Test — %1"), model.project().name);
    setWindowTitle(title);
    setFixedWidth(560);
    setMaximumHeight(760);
    resize(560, 700);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *heading = textLabel(title, 1.25, QFont::DemiBold);
    column->addWidget(heading);

    auto *formBox = new QWidget;
    auto *sections = new QVBoxLayout(formBox);
    sections->setContentsMargins(0, 0, 0, 0);
    auto *basics = new QFormLayout;
    fitNamePicker(m_test, 40);
    basics->addRow(tr("Test"), m_test);
    // value_or() folds a missing objective and an empty one into the same hint. The second branch
    // is reached only when an objective exists, which is why it may dereference the optional.
    m_objective->setPlaceholderText(model.project().objective.value_or(Outside()).isEmpty()
            ? tr("Optional — what to focus on")
            : model.project().objective->shown(OutsideText::shownLimit, 1));
    basics->addRow(m_objectiveLabel, m_objective);
    m_note->setWordWrap(true);
    basics->addRow(QString(), m_note);
    // The label is what the user reads, the value is kept as item data. The form holds the value,
    // so sync() finds the entry with findData() and the order of entries is free to change.
    for (const auto &[label, value] : BetaStartRunModel::liveViews())
        m_liveView->addItem(label, value);
    basics->addRow(tr("Live view"), m_liveView);
    sections->addLayout(basics);

    auto *budget = new QGroupBox(tr("Budget"));
    auto *budgetForm = new QFormLayout(budget);
    budgetForm->addRow(m_pages);
    budgetForm->addRow(m_interactions);
    m_minutes->setPlaceholderText(tr("No limit"));
    budgetForm->addRow(tr("Time limit (minutes)"), m_minutes);
    budgetForm->addRow(m_stopOnCritical);
    sections->addWidget(budget);

    auto *checks = new QGroupBox(tr("Checks"));
    auto *checksForm = new QFormLayout(checks);
    for (QCheckBox *box : { m_edgeCases, m_accessibility, m_performance, m_visual })
        checksForm->addRow(box);
    for (const auto &[label, value] : BetaStartRunModel::throttles())
        m_throttle->addItem(label, value);
    checksForm->addRow(tr("Network"), m_throttle);
    sections->addWidget(checks);

    // The doubled ampersand shows as a single one; a lone one would mark a keyboard shortcut.
    auto *browsers = new QGroupBox(tr("Browsers && viewports"));
    auto *browsersColumn = new QVBoxLayout(browsers);
    auto *browserRow = new QHBoxLayout;
    // m_browsers gets its boxes in the order of browserIds(). sync() and browserBox() pair the two
    // lists by position, so no id may be skipped here.
    for (const QString &id : BetaStartRunModel::browserIds()) {
        auto *box = new QCheckBox(capitalised(id));
        box->setObjectName(id);
        // clicked comes only from the user, not from setChecked(), so sync() can tick the boxes
        // without calling setBrowser() again. The id is captured by value because the lambda
        // outlives the loop.
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { m_model.setBrowser(id, on); });
        m_browsers.append(box);
        browserRow->addWidget(box);
    }
    browserRow->addStretch(1);
    browsersColumn->addLayout(browserRow);
    browsersColumn->addWidget(m_headless);
    m_viewportsToggle->setCheckable(true);
    m_viewportsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_viewportsToggle->setArrowType(Qt::RightArrow);
    m_viewportsToggle->setAutoRaise(true);
    browsersColumn->addWidget(m_viewportsToggle);
    // Starts hidden to match the unchecked toggle and its right arrow; the toggled handler below
    // changes arrow and visibility together.
    m_viewports->setVisible(false);
    browsersColumn->addWidget(m_viewports);
    sections->addWidget(browsers);
    sections->addWidget(m_geo);
    sections->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The layout is already installed on formBox at this point, which QScrollArea requires before
    // setWidget(). Only the form scrolls; the banners and buttons are added to the outer column
    // and stay in view.
    scroll->setWidget(formBox);
    column->addWidget(scroll, 1);
    m_testsError = ErrorBanner::forReload(QStringLiteral("BetaTesting/BetaStartRunSheet.cpp"),
        [this] { m_load.start([this](CancellationToken cancel) { return m_model.loadTests(cancel); }); });
    column->addWidget(m_testsError);
    column->addWidget(m_banner);
    m_banner->setRetry([this] { m_model.retry(); });
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"));
    // A push button in a dialog becomes the default one when it gets focus. Switching that off for
    // Cancel leaves Start as the default button.
    cancel->setAutoDefault(false);
    footer->addWidget(cancel);
    m_start->setDefault(true);
    footer->addWidget(m_start);
    column->addLayout(footer);

    // Entry 0 is the quick run, stored as an empty test id, so the tests are shifted by one: entry
    // 3 reads m_testIds[2]. value() gives an empty id for an index past the end instead of
    // failing.
    connect(m_test, &QComboBox::activated, this,
        [this](int index) { m_model.setTestId(index <= 0 ? QString() : m_testIds.value(index - 1)); });
    // Wires one widget signal to one form field. The inner lambda copies `change`, since `edits`
    // and its arguments are gone when the signal fires, and it uses the sheet as context, so the
    // connection ends with the sheet.
    const auto edits = [this](auto *widget, auto signal, auto change) {
        connect(widget, signal, this, [this, change](auto value) {
            m_model.edit([&](BetaStartRunModel::Form &form) { change(form, value); });
        });
    };
    edits(
        m_objective, &QLineEdit::textEdited, [](auto &form, const QString &text) { form.objective = text; });
    edits(m_liveView, &QComboBox::activated,
        [this](auto &form, int index) { form.liveView = m_liveView->itemData(index).toString(); });
    // Unlike textEdited, activated and clicked, valueChanged also fires when code sets the value.
    // That is why sync() blocks the two spin boxes while it fills them.
    edits(m_pages, &QSpinBox::valueChanged, [](auto &form, int value) { form.maxPages = value; });
    edits(
        m_interactions, &QSpinBox::valueChanged, [](auto &form, int value) { form.maxInteractions = value; });
    // The limit goes into the form as the typed text, without being parsed here, so half-typed
    // input is kept as it is.
    edits(m_minutes, &QLineEdit::textEdited, [](auto &form, const QString &text) { form.maxMinutes = text; });
    edits(m_stopOnCritical, &QCheckBox::clicked, [](auto &form, bool on) { form.stopOnCritical = on; });
    edits(m_edgeCases, &QCheckBox::clicked, [](auto &form, bool on) { form.edgeCases = on; });
    edits(m_accessibility, &QCheckBox::clicked, [](auto &form, bool on) { form.accessibility = on; });
    edits(m_performance, &QCheckBox::clicked, [](auto &form, bool on) { form.performance = on; });
    edits(m_visual, &QCheckBox::clicked, [](auto &form, bool on) { form.visualRegression = on; });
    edits(m_throttle, &QComboBox::activated,
        [this](auto &form, int index) { form.throttle = m_throttle->itemData(index).toString(); });
    edits(m_headless, &QCheckBox::clicked, [](auto &form, bool on) { form.headless = on; });
    edits(m_geo, &QCheckBox::clicked, [](auto &form, bool on) { form.geo = on; });
    connect(m_viewports, &TestingViewportPicker::selectionChanged, this, [this] {
        m_model.edit([this](BetaStartRunModel::Form &form) { form.viewports = m_viewports->selection(); });
    });
    connect(m_viewportsToggle, &QToolButton::toggled, this, [this](bool open) {
        m_viewportsToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_viewports->setVisible(open);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The click only launches the start and returns. The dialog stays open until closeRequested
    // arrives, which leaves room to show an error in the banner and offer a retry.
    connect(m_start, &QPushButton::clicked, this, [this] { detach(m_model.start()); });
    connect(&m_model, &BetaStartRunModel::closeRequested, this, &QDialog::accept);
    connect(&m_model, &BetaStartRunModel::changed, this, &BetaStartRunSheet::sync);
    sync();
}

// Returns null for an id that browserIds() does not list, so callers have to check the result.
QCheckBox *BetaStartRunSheet::browserBox(const QString &id) const
{
    const qsizetype index = BetaStartRunModel::browserIds().indexOf(id);
    return index < 0 ? nullptr : m_browsers[index];
}

void BetaStartRunSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can get several show events in its life, for instance after being hidden and shown
    // again. The flag limits the automatic load to the first; later loads come from the reload
    // banner.
    if (m_shown)
        return;
    m_shown = true;
    // The sheet's own load: it ends with the sheet.
    m_load.start([this](CancellationToken cancel) { return m_model.loadTests(cancel); });
}

// Refills the picker only when the tests differ, because sync() calls this on each model change
// and a rebuild would disturb an open list.
void BetaStartRunSheet::rebuildTests()
{
    QList<QString> ids;
    for (const BetaTest &test : m_model.testList())
        ids.append(test.id.wire());
    // The count matters on the first call with no tests: both id lists are empty and equal, but
    // the picker has 0 entries instead of 1, so the quick run entry still gets added.
    if (ids == m_testIds && m_test->count() == ids.size() + 1)
        return;
    m_testIds = ids;
    // Clearing the box and adding its first entry move the current index by themselves. Those
    // signals are held back, and sync() sets the right index straight after this method.
    const QSignalBlocker block(m_test);
    m_test->clear();
    m_test->addItem(tr("Quick run (webapp defaults)"));
    for (const BetaTest &test : m_model.testList())
        m_test->addItem(test.name.shown(OutsideText::shownLimit, 1));
}

// Copies the model's state into the widgets and takes nothing from them. It also runs in answer to
// the user's own edits, so each step must leave a widget that already agrees undisturbed and must
// not cause a new edit.
void BetaStartRunSheet::sync()
{
    const BetaStartRunModel::Form &form = m_model.form();
    rebuildTests();
    {
        const QSignalBlocker block(m_test);
        const qsizetype at = form.testId.isEmpty() ? -1 : m_testIds.indexOf(form.testId);
        // Three cases: an empty id selects entry 0, a test at position 2 selects entry 3, and an
        // id not in the list selects nothing (-1). The last covers a chosen test whose list has
        // not loaded, which must not look like a quick run.
        m_test->setCurrentIndex(form.testId.isEmpty() ? 0 : (at < 0 ? -1 : int(at) + 1));
    }
    const std::optional<BetaTest> selected = m_model.selectedTest();
    // The objective field belongs to the quick run only. The note depends on the test record
    // instead, so an id without a record hides both.
    m_objective->setVisible(form.testId.isEmpty());
    m_objectiveLabel->setVisible(form.testId.isEmpty());
    // setText() moves the cursor to the end, so writing back the same text would throw the user
    // off while typing in the middle.
    if (m_objective->text() != form.objective)
        m_objective->setText(form.objective);
    m_note->setVisible(selected.has_value());
    if (selected)
        m_note->setText(OutsideText::sentence(
            QStringLiteral("Uses %1's scenarios, scope and budget. Options below override it for this run."),
            selected->name));
    // A value without a matching entry makes findData() return -1, which leaves the box with no
    // selection rather than a wrong one.
    const auto choose = [](QComboBox *box, const QString &value) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(box->findData(value));
    };
    choose(m_liveView, form.liveView);
    choose(m_throttle, form.throttle);
    // The spin boxes are set with signals blocked, otherwise the clamped number would be written
    // into the form. With maxPages at 800 the box shows 500 and the form keeps 800 until the user
    // changes it. Clamping happens in 64 bits before the cast to int, so a huge value cannot wrap.
    // The limits repeat those given to betaStepper() in the constructor.
    const auto set = [](auto *widget, auto apply) {
        const QSignalBlocker block(widget);
        apply(widget);
    };
    set(m_pages, [&form](QSpinBox *box) { box->setValue(int(std::clamp<qint64>(form.maxPages, 1, 500))); });
    set(m_interactions,
        [&form](QSpinBox *box) { box->setValue(int(std::clamp<qint64>(form.maxInteractions, 5, 2000))); });
    if (m_minutes->text() != form.maxMinutes)
        m_minutes->setText(form.maxMinutes);
    // The check boxes need no blocker, as the constructor listens to clicked and setChecked() does
    // not emit it.
    m_stopOnCritical->setChecked(form.stopOnCritical);
    m_edgeCases->setChecked(form.edgeCases);
    m_accessibility->setChecked(form.accessibility);
    m_performance->setChecked(form.performance);
    m_visual->setChecked(form.visualRegression);
    m_headless->setChecked(form.headless);
    // A headed live view greys the box out but leaves form.headless as it was, so the earlier
    // choice is back in force when another view is picked.
    m_headless->setEnabled(form.liveView != u"headed");
    for (int i = 0; i < m_browsers.size(); ++i)
        m_browsers[i]->setChecked(form.browsers.contains(BetaStartRunModel::browserIds()[i]));
    // An empty selection reads "Viewports (default)", three chosen ones read "Viewports (3)".
    m_viewportsToggle->setText(u"Viewports ("
        + (form.viewports.isEmpty() ? QStringLiteral("default") : QString::number(form.viewports.size()))
        + u')');
    // Blocked because the selectionChanged handler would store the selection as a new edit; the
    // comparison avoids resetting a picker the user has just changed.
    if (m_viewports->selection() != form.viewports) {
        const QSignalBlocker block(m_viewports);
        m_viewports->setSelection(form.viewports);
    }
    m_geo->setChecked(form.geo);
    m_banner->setVisible(m_model.error().has_value());
    m_banner->setMessage(m_model.error().value_or(ShownText()));
    m_testsError->showReload(m_model.testsState(), true);
    m_start->setEnabled(m_model.canStart());
}

// The model is created first because the sheet keeps a reference to it, and it goes to `owner`
// rather than to the sheet so that it can outlast the sheet. The returned pointer is valid only
// until the sheet closes, since the sheet then deletes itself.
BetaStartRunSheet *presentStartRunSheet(AppModel &app, const BetaProject &project, QList<BetaTest> tests,
    std::optional<BetaTest> preselected, std::function<void(const QString &runId)> onStart, QObject *owner,
    QWidget *parent)
{
    auto *starting = new BetaStartRunModel(
        app, project, std::move(tests), std::move(preselected), std::move(onStart), owner);
    auto *sheet = new BetaStartRunSheet(*starting, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Ties the model's release to the sheet, with `starting` as the test for a start still under
    // way. It is set up before the sheet opens.
    releaseWithSheet(sheet, starting, &BetaStartRunModel::starting);
    // open() returns at once, unlike exec(), so the caller goes on while the sheet is up.
    sheet->open();
    return sheet;
}

} // namespace Pelorin

#include "moc_BetaStartRunSheet.cpp"
