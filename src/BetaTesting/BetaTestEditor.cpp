/*
 * Builds the four-page test editor and links its fields to BetaTestEditorModel. Each page method
 * fills its widgets from the model first and connects them afterwards, so the first fill is not
 * counted as an edit. From then on user input goes to the model, and its changed signal runs
 * sync(). That method refreshes only what can change from elsewhere or depends on other fields:
 * the scenario text and counter, the steppers, the cron field's visibility, the issue, the banner
 * and the buttons. Saving and generating run detached, and the dialog is accepted when the model
 * asks for it.
 */
#include "BetaTesting/BetaTestEditor.h"

#include "BetaTesting/BetaTestEditorModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/TestingFields.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using Tab = BetaTestEditorModel::Tab;

// An editor of a stored text: one too long to edit shows its start read-only, and the caller reads
// it back only while it is not.
QPlainTextEdit *textArea(const Outside &text, const QString &placeholder, int rows, bool monospaced = false)
{
    auto *edit = new QPlainTextEdit;
    // The text goes in before the caller has connected textChanged, so filling the editor does not
    // reach the model.
    setStoredText(edit, text);
    edit->setPlaceholderText(placeholder);
    if (monospaced)
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The height follows from the font, so it must be computed after the monospaced font is set.
    // With a line spacing of 16 pixels, 4 rows give 16 * 4 + 12 = 76 pixels; longer text scrolls.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * rows + 12);
    return edit;
}

} // namespace

// The four page methods create the widgets that sync() writes to, so sync() can run only after all
// of them, at the end.
BetaTestEditor::BetaTestEditor(BetaTestEditorModel &model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(600);
    QStringList labels;
    for (Tab tab : BetaTestEditorModel::tabs())
        labels.append(BetaTestEditorModel::tabLabel(tab));
    const BetaEditorFrame frame = betaEditorFrame(this, model.title(), labels,
        QStringLiteral("BetaTesting/BetaTestEditor.cpp"), model.saveLabel(), 360);
    // A long web app name ends in an ellipsis beside the heading instead of widening the sheet.
    auto *webapp = new ElidedLabel(model.project().name.shown());
    // Plain text keeps a name that contains markup from being rendered as rich text.
    webapp->setTextFormat(Qt::PlainText);
    webapp->setToolTip(model.project().name.toolTip());
    webapp->setForegroundRole(QPalette::PlaceholderText);
    frame.header->addWidget(webapp);
    m_tabs = frame.tabs;
    m_stack = frame.pages;
    m_banner = frame.banner;
    m_issue = frame.issue;
    m_save = frame.save;
    // QStackedWidget numbers its pages in the order they are added. These four calls therefore
    // have to follow the order of tabs(), which the labels above were taken from.
    m_stack->addWidget(generalTab());
    m_stack->addWidget(scenariosTab());
    m_stack->addWidget(configTab());
    m_stack->addWidget(scheduleTab());
    m_banner->setRetry([model = &m_model] { model->retry(); });
    // The handler captures the model and not the sheet, and uses the model as its context, so
    // nothing in it depends on the sheet's members.
    connect(m_save, &QPushButton::clicked, &m_model, [model = &m_model] {
        // Asked again at the click, because the button's enabled state is only as recent as the
        // last sync().
        if (model->canSave())
            detach(model->save());
    });

    connect(&m_model, &BetaTestEditorModel::changed, this, &BetaTestEditor::sync);
    // Accepting also deletes the sheet, because WA_DeleteOnClose is set above; the model has to
    // outlive it.
    connect(&m_model, &BetaTestEditorModel::closeRequested, this, &QDialog::accept);
    sync();
}

// The three fields here are filled once and sync() does not write them again. A change to name,
// description or objective made in the model by other code would need its own refresh to show up.
QWidget *BetaTestEditor::generalTab()
{
    const BetaTest &test = m_model.test();
    // The field edits the name as stored.
    m_name = new QLineEdit;
    setStoredText(m_name, test.name);
    m_name->setPlaceholderText(tr("Checkout regression"));
    // textEdited fires for user input only, so a later setText() on this field would not reach the
    // model.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_model.edit([&](BetaTest &t) { t.name = Outside(text); }); });
    QPlainTextEdit *description = textArea(test.description, tr("Optional"), 3);
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        // A read-only editor holds just the start of a text that was too long to edit. Reading it
        // back would replace the full description with that cut version, so the check has to stay
        // in each such handler.
        if (!description->isReadOnly())
            m_model.edit([&](BetaTest &t) { t.description = Outside(storedTextOf(description)); });
    });
    QPlainTextEdit *objective = textArea(test.objective, tr("What the AI tester should focus on"), 4);
    connect(objective, &QPlainTextEdit::textChanged, this, [this, objective] {
        if (!objective->isReadOnly())
            m_model.edit([&](BetaTest &t) { t.objective = Outside(storedTextOf(objective)); });
    });
    // betaSection() takes the layout pointer by reference and sets it; the rows below are added
    // through it, so the call has to come first. The other pages use the same pattern.
    QFormLayout *form = nullptr;
    QGroupBox *box = betaSection(QString(), form);
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Description"), description);
    form->addRow(tr("Objective"), objective);
    return betaTabPage({ box });
}

// The scenario text changes from two sides, by typing and through the model, so the editor is a
// member that sync() can rewrite, unlike the local editors on the other pages.
QWidget *BetaTestEditor::scenariosTab()
{
    m_scenarios = new QPlainTextEdit;
    keepStoredText(m_scenarios, m_model.scenarioText());
    m_scenarios->setMinimumHeight(200);
    connect(m_scenarios, &QPlainTextEdit::textChanged, this, [this] {
        if (m_scenarios->isReadOnly())
            return;
        QString held = storedTextOf(m_scenarios);
        // QPlainTextEdit also emits textChanged when only formatting changes. Comparing with the
        // model's text first keeps such a signal from counting as an edit.
        if (held != m_model.scenarioText().wire())
            m_model.setScenarioText(Outside(std::move(held)));
    });
    m_counter = textLabel(ShownText(), 0.85);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_suggest = new QPushButton(Icons::get(QStringLiteral("sparkles")), tr("Suggest with AI"));
    m_suggest->setObjectName(QStringLiteral("suggest"));
    // The call returns at once and the suggestions arrive later through the changed signal. Until
    // then sync() keeps this button disabled and shows the busy indicator, both driven by
    // isGenerating().
    connect(m_suggest, &QPushButton::clicked, this, [this] { detach(m_model.generate()); });
    m_generating = new BusyIndicator(12);
    m_generating->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(m_counter, 1);
    row->addWidget(m_generating);
    row->addWidget(m_suggest);
    auto *box = new QGroupBox(tr("Scenarios"));
    auto *column = new QVBoxLayout(box);
    column->addWidget(m_scenarios);
    column->addLayout(row);
    QLabel *note = testingCaption(
        tr("Plain-English user journeys, e.g. “Sign up with an invalid email and check the error”."));
    note->setWordWrap(true);
    column->addWidget(note);
    return betaTabPage({ box });
}

// The patterns go through the model's own setters as whole blocks of text, while the budget,
// checks and viewports are written straight into the test with edit().
QWidget *BetaTestEditor::configTab()
{
    QPlainTextEdit *include = textArea(m_model.include(), tr("One regex per line"), 4, true);
    connect(include, &QPlainTextEdit::textChanged, this, [this, include] {
        if (!include->isReadOnly())
            m_model.setInclude(Outside(storedTextOf(include)));
    });
    QPlainTextEdit *exclude = textArea(m_model.exclude(), tr("e.g. /logout"), 4, true);
    connect(exclude, &QPlainTextEdit::textChanged, this, [this, exclude] {
        if (!exclude->isReadOnly())
            m_model.setExclude(Outside(storedTextOf(exclude)));
    });
    QFormLayout *scopeForm = nullptr;
    QGroupBox *scope = betaSection(tr("Scope"), scopeForm);
    scopeForm->addRow(tr("Include patterns"), include);
    scopeForm->addRow(tr("Exclude patterns"), exclude);

    // Absent until pressed: the steppers store a value only once the user moves them.
    m_pages = betaStepper(1, 500, 5, QStringLiteral("pages"));
    // valueChanged fires for programmatic changes too, so any code that only displays a number has
    // to block this signal, as sync() does. Otherwise showing a default would store it.
    connect(m_pages, &QSpinBox::valueChanged, this,
        [this](int value) { m_model.edit([value](BetaTest &t) { t.maxPages = value; }); });
    m_interactions = betaStepper(5, 2000, 10, QStringLiteral("interactions"));
    connect(m_interactions, &QSpinBox::valueChanged, this,
        [this](int value) { m_model.edit([value](BetaTest &t) { t.maxInteractions = value; }); });
    QFormLayout *budgetForm = nullptr;
    QGroupBox *budget = betaSection(tr("Budget"), budgetForm);
    budgetForm->addRow(m_pages);
    budgetForm->addRow(m_interactions);

    // Makes a check box for one bool member of BetaTest, given as a pointer to member, so the
    // three checks share one handler. setChecked() comes before connect() because toggled, unlike
    // clicked, also fires when code changes the state.
    const auto check = [this](const QString &label, bool BetaTest::*field) {
        auto *box = new QCheckBox(label);
        box->setChecked(m_model.test().*field);
        connect(box, &QCheckBox::toggled, this,
            [this, field](bool on) { m_model.edit([&](BetaTest &t) { t.*field = on; }); });
        return box;
    };
    m_edgeCases = check(tr("Edge cases"), &BetaTest::testEdgeCases);
    m_accessibility = check(tr("Accessibility"), &BetaTest::testAccessibility);
    m_performance = check(tr("Performance"), &BetaTest::testPerformance);
    QFormLayout *checksForm = nullptr;
    QGroupBox *checks = betaSection(tr("Checks"), checksForm);
    for (QCheckBox *box : { m_edgeCases, m_accessibility, m_performance })
        checksForm->addRow(box);

    m_viewports = new TestingViewportPicker;
    // Set before the connection below, so showing the stored viewports does not store them again.
    m_viewports->setSelection(m_model.test().viewports);
    connect(m_viewports, &TestingViewportPicker::selectionChanged, this,
        [this] { m_model.edit([this](BetaTest &t) { t.viewports = m_viewports->selection(); }); });
    auto *viewports = new QGroupBox(tr("Viewports"));
    auto *viewportColumn = new QVBoxLayout(viewports);
    viewportColumn->addWidget(m_viewports);
    return betaTabPage({ scope, budget, checks, viewports });
}

QWidget *BetaTestEditor::scheduleTab()
{
    const BetaTest &test = m_model.test();
    m_schedule = new QCheckBox(tr("Run on a schedule"));
    m_schedule->setChecked(test.scheduleEnabled);
    // This handler changes scheduleEnabled alone. Switching the schedule off leaves the cron text
    // in the test, and it reappears when the schedule is switched on again.
    connect(m_schedule, &QCheckBox::toggled, this,
        [this](bool on) { m_model.edit([on](BetaTest &t) { t.scheduleEnabled = on; }); });
    m_cron = new TestingCronField;
    m_cron->setCron(test.scheduleCron.wire()); // edited as stored
    // The field's complete expression is read back on each change, so the handler need not know
    // which part of it the user altered.
    connect(m_cron, &TestingCronField::cronChanged, this,
        [this] { m_model.edit([this](BetaTest &t) { t.scheduleCron = Outside(m_cron->cron()); }); });
    QFormLayout *scheduleForm = nullptr;
    QGroupBox *schedule = betaSection(tr("Schedule"), scheduleForm);
    scheduleForm->addRow(m_schedule);
    scheduleForm->addRow(m_cron);

    m_notify = new QCheckBox(tr("Notify on critical findings"));
    m_notify->setChecked(test.notifyOnCritical);
    // As with the schedule switch, toggled is connected only after the stored state is set.
    connect(m_notify, &QCheckBox::toggled, this,
        [this](bool on) { m_model.edit([on](BetaTest &t) { t.notifyOnCritical = on; }); });
    m_slack = new QLineEdit;
    setStoredText(m_slack, test.slackWebhook);
    m_slack->setPlaceholderText(tr("Optional — overrides the webapp's"));
    connect(m_slack, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_model.edit([&](BetaTest &t) { t.slackWebhook = Outside(text); }); });
    QFormLayout *alertsForm = nullptr;
    QGroupBox *alerts = betaSection(tr("Alerts"), alertsForm);
    alertsForm->addRow(m_notify);
    alertsForm->addRow(tr("Slack webhook"), m_slack);
    return betaTabPage({ schedule, alerts });
}

// Runs after construction and on each changed signal, including those caused by typing in this
// sheet. A widget written here needs its signals blocked if its handler edits the model, or the
// refresh would start another edit.
void BetaTestEditor::sync()
{
    const BetaTest &test = m_model.test();
    {
        // Suggestions reach the editor here. Without the blocker the textChanged handler would run
        // in the middle of the refresh.
        const QSignalBlocker block(m_scenarios);
        keepStoredText(m_scenarios, m_model.scenarioText());
    }
    const qsizetype count = m_model.scenarioCount();
    // Twelve scenarios read "12/50 scenarios, one per line". The 50 is written out in the text
    // while the colour below uses maxScenarios, so a new limit has to be changed in both places.
    m_counter->setText(QString::number(count) + u"/50 scenarios, one per line");
    // The palette is copied, changed and set back. A colour is chosen on each pass, so the red
    // goes away once the count is down to the limit; exactly at the limit it is not red.
    QPalette palette = m_counter->palette();
    palette.setColor(QPalette::WindowText,
        count > BetaTestEditing::maxScenarios ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
    m_counter->setPalette(palette);
    m_suggest->setEnabled(!m_model.isGenerating());
    m_suggest->setText(m_model.isGenerating() ? tr("Generating…") : tr("Suggest with AI"));
    m_generating->setVisible(m_model.isGenerating());
    {
        // A missing budget shows 20 pages and 50 interactions, but with signals blocked the test
        // still has no value. A stored 900 pages shows as 500 and remains 900 until the user moves
        // the stepper. The clamp works in 64 bits, so the cast to int cannot overflow.
        const QSignalBlocker pages(m_pages);
        const QSignalBlocker interactions(m_interactions);
        m_pages->setValue(int(std::clamp<qint64>(test.maxPages.value_or(20), 1, 500)));
        m_interactions->setValue(int(std::clamp<qint64>(test.maxInteractions.value_or(50), 5, 2000)));
    }
    // Only visibility changes here; the field keeps its expression while hidden.
    m_cron->setVisible(test.scheduleEnabled);
    const std::optional<QString> issue = m_model.validationIssue();
    // Without an issue the label is set to empty text, which clears the message of a rule that has
    // since been met.
    m_issue->setText(issue.value_or(QString()));
    m_banner->setVisible(m_model.error().has_value());
    m_banner->setMessage(m_model.error().value_or(ShownText()));
    // Evaluated on each refresh, so the button follows both the edits and the state of the model.
    m_save->setEnabled(m_model.canSave());
}

// The test is passed by value and moved into the model, so edits do not touch the caller's copy.
// The sheet deletes itself on close, so the returned pointer must not be kept beyond that.
BetaTestEditor *presentTestEditor(AppModel &app, const BetaProject &project, BetaTest test,
    std::function<void()> onSaved, QObject *owner, QWidget *parent)
{
    // Owned by `owner` and not by the sheet, because a save may still be running when the sheet is
    // gone.
    auto *editing = new BetaTestEditorModel(app, project, std::move(test), std::move(onSaved), owner);
    auto *sheet = new BetaTestEditor(*editing, parent);
    sheet->setWindowModality(Qt::WindowModal);
    // isSaving is handed over as the test for a save still in progress, which delays the model's
    // release after the sheet closes.
    releaseWithSheet(sheet, editing, &BetaTestEditorModel::isSaving);
    sheet->open();
    return sheet;
}

} // namespace Pelorin

#include "moc_BetaTestEditor.cpp"
