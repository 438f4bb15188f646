/*
 * Builds the three sheets as thin views over their form models: a control writes straight into the
 * form's public field and then calls edited(). That raises changed(), on which the frame refreshes
 * the action button, error line and busy note, and the sheet's own sync() shows or hides the rows
 * that fit the current choice. Pressing the action goes through canAct() to act(), which starts
 * the model's coroutine; its outcome comes back through changed() or closeRequested(). Each
 * constructor takes over the form, builds the body, calls finish() once, then connects and runs
 * sync().
 */
#include "BrowserTesting/BrowserSheets.h"
#include "Shared/OutsideText.h"

#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ChooseFolder.h"
#include "Widgets/EnvVarsEditor.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RadioGroup.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QLabel *sheetCaption(const QString &text)
{
    auto *label = new QLabel(text);
    // Plain text keeps any markup in the caption from being interpreted; QLabel would otherwise
    // detect rich text by itself.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    label->setPalette(palette);
    return label;
}

// Binds a line edit to one QString of the form. The handler keeps a reference to `value`, so the
// string must outlive the connection, which ends with `context`; the callers pass fields of the
// form and the sheet itself.
QLineEdit *sheetField(
    QString &value, const QString &placeholder, QObject *context, std::function<void()> edited)
{
    // The form's texts are the project's as stored: one too long to edit shows its start, read-only.
    auto *field = new QLineEdit;
    setStoredText(field, Outside(value));
    field->setPlaceholderText(placeholder);
    // Connected only after the field is filled. Filling it would otherwise count as an edit, and a
    // text shown shortened would be written back over the full one in the form.
    QObject::connect(field, &QLineEdit::textChanged, context, [&value, edited](const QString &text) {
        value = text;
        edited();
    });
    return field;
}

// The checkbox counterpart of sheetField(), with the same lifetime rule for `value`; the initial
// state is set before connecting so that it does not count as an edit.
QCheckBox *sheetToggle(const QString &title, bool &value, QObject *context, std::function<void()> edited)
{
    auto *box = new QCheckBox(title);
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, context, [&value, edited](bool on) {
        value = on;
        edited();
    });
    return box;
}

} // namespace

// ---- frame ----

BrowserSheetFrame::BrowserSheetFrame(
    BrowserSheetModel &form, const ShownText &title, const ShownText &action, int width, QWidget *parent)
    : EditSheet(parent)
    , m_form(form)
{
    // Runs before the derived sheet's members exist, so it must not call syncFrame(): that asks
    // the pure virtual canAct(). The first sync is left to finish(). The labels and the button
    // have no parent yet; finish() gives them one through the layout.
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(pageTitleFont(font()));
    m_error = new QLabel;
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("sheetError"));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_error->setPalette(red);
    m_action = new QPushButton(action);
    m_action->setDefault(true);
    // The form is asked again at the click, because the button's enabled state is only as fresh as
    // the last changed().
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (canAct())
            act();
    });
    connect(&form, &BrowserSheetModel::changed, this, &BrowserSheetFrame::syncFrame);
    connect(&form, &BrowserSheetModel::closeRequested, this, &QDialog::accept);
}

// Must run exactly once, from the derived constructor's body: it installs the sheet's only layout,
// and by then canAct() reaches the derived sheet with its form pointer set.
void BrowserSheetFrame::finish(QWidget *body, QWidget *busyNote)
{
    m_busyNote = busyNote;
    auto *cancel = new QPushButton(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    if (busyNote)
        buttons->addWidget(busyNote);
    // The stretch keeps the buttons at the right edge, with the busy note, if there is one, at the
    // left.
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_action);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_title);
    layout->addWidget(body, 1);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    // Comes after the layout has adopted the widgets; a widget without a parent that is made
    // visible would open as a window of its own.
    syncFrame();
}

// Reads everything from the form and keeps no state, so it can run any number of times. Without an
// error the label is hidden and its text emptied, so an earlier message does not linger in it.
void BrowserSheetFrame::syncFrame()
{
    m_action->setEnabled(canAct());
    m_error->setVisible(m_form.error().has_value());
    m_error->setText(m_form.error().value_or(ShownText()));
    if (m_busyNote)
        m_busyNote->setVisible(m_form.busy());
}

// ---- project ----

BrowserProjectSheet::BrowserProjectSheet(BrowserProjectSheetModel *form, QWidget *parent)
    : BrowserSheetFrame(*form, form->title(), form->actionTitle(), 540, parent)
    , m_form(form)
{
    // The sheet becomes the form's QObject parent, so the form is destroyed with it. `form` must
    // not be null: the base class initialiser has already dereferenced it.
    form->setParent(this);
    // Has to come before the controls are built. They copy the form's values once, and a later
    // change to a field such as name would not reach its line edit.
    form->fill();
    BrowserProjectSheetModel &f = *form;
    const auto edited = [form] { form->edited(); };

    auto *general = new QFormLayout;
    general->addRow(tr("Name"), sheetField(f.name, tr("My app smoke tests"), this, edited));
    general->addRow(tr("Description"), sheetField(f.description, tr("Optional"), this, edited));
    general->addRow(tr("App URL"), sheetField(f.appUrl, QString(), this, edited));

    auto *mode = new SegmentedControl;
    QStringList modes;
    for (BrowserProjectMode m : allBrowserProjectModes)
        modes.append(BrowserLabels::of(m));
    mode->setOptions(modes);
    // The enum's number doubles as the button index, here and in the handler below. This holds
    // only while allBrowserProjectModes lists the modes in the order of their values, starting at
    // 0 without gaps.
    mode->setCurrentIndex(int(f.mode));
    connect(mode, &ChoiceButtons::activated, this, [form](int index) {
        form->mode = BrowserProjectMode(index);
        form->edited();
    });
    m_modeText = sheetCaption(QString());
    auto *folder = sheetField(f.projectDir, tr("/home/me/my-app"), this, edited);
    auto *choose = new QPushButton(tr("Choose…"));
    // The picked folder goes into the line edit, not into the form: textChanged then updates
    // projectDir and reports the edit as if it had been typed. No pick leaves both as they were.
    connect(choose, &QPushButton::clicked, this, [this, folder] {
        if (const auto picked = LocalTools::chooseFolder(m_form->projectDir, this))
            folder->setText(*picked);
    });
    // Label, field and button share one widget so that sync() can hide the whole row with a single
    // call.
    m_folderRow = new QWidget;
    auto *folderLayout = new QHBoxLayout(m_folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(new QLabel(tr("Project folder")));
    folderLayout->addWidget(folder, 1);
    folderLayout->addWidget(choose);
    auto *runners = new QHBoxLayout;
    for (BrowserRunnerKind kind : allBrowserRunnerKinds) {
        auto *toggle = new QCheckBox(BrowserLabels::of(kind));
        toggle->setChecked(f.runners.contains(kind));
        // `runners` is a set, so the order of ticking does not matter. Unticking every box leaves
        // it empty, and the action then depends on what the form's isValid() says.
        connect(toggle, &QCheckBox::toggled, this, [form, kind](bool on) {
            if (on)
                form->runners.insert(kind);
            else
                form->runners.remove(kind);
            form->edited();
        });
        runners->addWidget(toggle);
    }
    runners->addStretch(1);
    auto *modeBox = new QGroupBox;
    auto *modeLayout = new QFormLayout(modeBox);
    modeLayout->addRow(tr("Mode"), mode);
    modeLayout->addRow(m_modeText);
    modeLayout->addRow(m_folderRow);
    modeLayout->addRow(tr("Runners"), runners);

    auto *github = new QGroupBox(tr("GitHub (for AI suite generation)"));
    auto *githubLayout = new QFormLayout(github);
    githubLayout->addRow(tr("Repository"), sheetField(f.githubRepo, tr("owner/repo"), this, edited));
    githubLayout->addRow(tr("Branch"), sheetField(f.githubBranch, QString(), this, edited));

    auto *envBox = new QGroupBox(tr("Environment variables"));
    auto *envLayout = new QVBoxLayout(envBox);
    auto *env = new EnvVarsEditor(true, QStringLiteral("KEY"));
    // The rows are set before the connection is made, so showing the stored variables is not taken
    // for an edit. Afterwards each change copies the editor's full list back into the form.
    env->setRows(f.env);
    connect(env, &EnvVarsEditor::rowsChanged, this, [form, env] {
        form->env = env->rows();
        form->edited();
    });
    envLayout->addWidget(env);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 8, 0, 8);
    bodyLayout->addLayout(general);
    bodyLayout->addWidget(modeBox);
    bodyLayout->addWidget(github);
    bodyLayout->addWidget(envBox);
    bodyLayout->addStretch(1);
    // With the fixed height below, the body scrolls when the folder row or more variables make it
    // taller. That is why this sheet's sync() needs no adjustSize(), unlike the other two.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    setFixedHeight(640);
    finish(scroll);
    connect(form, &BrowserSheetModel::changed, this, &BrowserProjectSheet::sync);
    sync();
}

void BrowserProjectSheet::act()
{
    // detach() lets the task run on by itself, so act() has no result to look at; success and
    // failure arrive as signals of the form.
    detach(m_form->save());
}

void BrowserProjectSheet::sync()
{
    // Only the row is hidden. A folder entered earlier stays in projectDir and shows again when
    // the mode is switched back from BuiltIn.
    m_folderRow->setVisible(m_form->needsFolder());
    m_modeText->setText(BrowserLabels::description(m_form->mode));
}

// ---- run ----

BrowserRunSheet::BrowserRunSheet(BrowserRunSheetModel *form, QWidget *parent)
    : BrowserSheetFrame(*form, OutsideText::sentence(tr("Run %1"), form->project().name),
        ShownText::ours(tr("Start Run")), 480, parent)
    , m_form(form)
{
    // Ownership passes to the sheet, as with the project form. Nothing is filled here: the form's
    // fields already hold their starting values.
    form->setParent(this);
    BrowserRunSheetModel &f = *form;
    const auto edited = [form] { form->edited(); };

    m_modePicker = new SegmentedControl;
    m_modePicker->setOptions({ tr("Built-in test"), tr("AI suite") });
    connect(m_modePicker, &ChoiceButtons::activated, this, [form](int index) {
        form->useSuite = index == 1;
        form->edited();
    });
    // Picker and label sit in a widget of their own, so hiding it removes both; the suite, runner
    // and built-in rows are wrapped for the same reason.
    m_modeRow = new QWidget;
    auto *modeLayout = new QFormLayout(m_modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addRow(tr("Run"), m_modePicker);

    m_suitePicker = new RadioGroup;
    // The index counts into the form's current suites. One outside the list leaves suiteId alone,
    // but edited() still fires, so sync() puts the picker back to what the form holds.
    connect(m_suitePicker, &ChoiceButtons::activated, this, [form](int index) {
        if (index >= 0 && index < form->suites().size())
            form->suiteId = form->suites()[index].id.key();
        form->edited();
    });
    m_suiteBox = new QWidget;
    auto *suiteLayout = new QFormLayout(m_suiteBox);
    suiteLayout->setContentsMargins(0, 0, 0, 0);
    suiteLayout->addRow(tr("Suite"), m_suitePicker);

    auto *kinds = new QWidget;
    auto *kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    auto *kindPicker = new RadioGroup;
    QStringList kindLabels;
    for (BrowserTestKind kind : allBrowserTestKinds)
        kindLabels.append(BrowserLabels::of(kind) + u'\n' + BrowserLabels::description(kind));
    kindPicker->setOptions(kindLabels);
    // As with the project modes, the enum value is the index, so allBrowserTestKinds must follow
    // the enum's order from 0.
    kindPicker->setCurrentIndex(int(f.kind));
    connect(kindPicker, &ChoiceButtons::activated, this, [form](int index) {
        form->kind = BrowserTestKind(index);
        form->edited();
    });
    kindsLayout->addWidget(kindPicker);
    auto *runnerPicker = new SegmentedControl;
    QStringList runnerLabels;
    for (BrowserRunnerKind kind : f.project().runners())
        runnerLabels.append(BrowserLabels::of(kind));
    runnerPicker->setOptions(runnerLabels);
    // Here the index is a position in the project's own runner list, not an enum value. If the
    // project lists ClaudeCode and then Playwright, index 1 picks Playwright; an index outside the
    // list keeps the current runner.
    connect(runnerPicker, &ChoiceButtons::activated, this, [form](int index) {
        form->runner = form->project().runners().value(index, form->runner);
        form->edited();
    });
    // The picker is a local, out of reach of sync(), so it follows the form through its own
    // connection. The picker is also the context, which ends the connection with it. A runner the
    // project does not list gives -1.
    connect(form, &BrowserSheetModel::changed, runnerPicker, [form, runnerPicker] {
        runnerPicker->setCurrentIndex(int(form->project().runners().indexOf(form->runner)));
    });
    m_runnerRow = new QWidget;
    auto *runnerLayout = new QFormLayout(m_runnerRow);
    runnerLayout->setContentsMargins(0, 0, 0, 0);
    runnerLayout->addRow(tr("Runner"), runnerPicker);
    m_snapshots = sheetToggle(tr("Update visual snapshots"), f.updateSnapshots, this, edited);
    m_builtInBox = new QWidget;
    auto *builtInLayout = new QFormLayout(m_builtInBox);
    builtInLayout->setContentsMargins(0, 0, 0, 0);
    builtInLayout->addRow(tr("Test"), kinds);
    builtInLayout->addRow(m_runnerRow);
    builtInLayout->addRow(m_snapshots);

    m_suitesError = ErrorBanner::forReload(
        QStringLiteral("BrowserTesting/BrowserSheets.cpp"), [form] { form->retrySuites(); });

    auto *body = new QGroupBox;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(m_suitesError);
    bodyLayout->addWidget(m_modeRow);
    bodyLayout->addWidget(m_suiteBox);
    bodyLayout->addWidget(m_builtInBox);
    // Placed outside both the suite box and the built-in box, so it stays visible whichever kind
    // of run is chosen.
    bodyLayout->addWidget(sheetToggle(tr("Show the browser window (headed)"), f.headed, this, edited));
    finish(body);
    connect(form, &BrowserSheetModel::changed, this, &BrowserRunSheet::sync);
    sync();
}

void BrowserRunSheet::showEvent(QShowEvent *event)
{
    BrowserSheetFrame::showEvent(event);
    if (m_shownSuites < 0) {
        m_shownSuites = 0;
        m_form->loadSuites();
    }
}

void BrowserRunSheet::act()
{
    detach(m_form->start());
}

void BrowserRunSheet::sync()
{
    const QList<BrowserTestSuite> &suites = m_form->suites();
    if (m_shownSuites != suites.size()) {
        m_shownSuites = int(suites.size());
        QStringList labels;
        for (const BrowserTestSuite &suite : suites)
            labels.append(BrowserRunSheetModel::suiteLabel(suite));
        m_suitePicker->setOptions(labels);
    }
    // Stays -1 when the form has no suite or names one that is not in the list. Should two suites
    // share a key, the later one is marked.
    int chosen = -1;
    for (int i = 0; i < suites.size(); ++i)
        if (m_form->suiteId == suites[i].id.key())
            chosen = i;
    m_suitePicker->setCurrentIndex(chosen);
    m_modePicker->setCurrentIndex(m_form->useSuite ? 1 : 0);
    m_modeRow->setVisible(!suites.isEmpty());
    m_suitesError->showReload(m_form->suitesState(), true);
    // Follows useSuite alone, not suiteMode(): with useSuite on and no suiteId the suite box must
    // be visible so one can be picked, while canStart() keeps the action off.
    m_suiteBox->setVisible(m_form->useSuite);
    m_builtInBox->setVisible(!m_form->useSuite);
    // With a single runner there is nothing to choose. The row lies inside the built-in box, so it
    // is also hidden whenever a suite is to be run.
    m_runnerRow->setVisible(m_form->project().runners().size() > 1);
    // Hiding the box does not untick it: updateSnapshots keeps its value when the kind changes
    // away from Visual.
    m_snapshots->setVisible(m_form->kind == BrowserTestKind::Visual);
    // The width is fixed by the frame, so only the height follows the rows just shown or hidden.
    adjustSize();
}

// ---- generate ----

BrowserGenerateSheet::BrowserGenerateSheet(BrowserGenerateSheetModel *form, QWidget *parent)
    : BrowserSheetFrame(
        *form, ShownText::ours(tr("Generate Tests with AI")), ShownText::ours(tr("Generate")), 500, parent)
    , m_form(form)
{
    form->setParent(this);
    BrowserGenerateSheetModel &f = *form;
    // The entries must stay in the order of the options below, since the clicked index selects
    // from this array. It is static because the handler reads it long after the constructor has
    // returned.
    static const char *const sources[] = { "url-scan", "github-repo", "git-diff" };
    auto *source = new RadioGroup;
    source->setOptions(
        { OutsideText::sentence(tr("Scan the app") + u'\n' + tr("Discover pages, forms and navigation at %1"),
              f.project().appUrl)
                .text(),
            tr("GitHub repository") + u'\n' + tr("Read the code to find what needs coverage"),
            tr("Git diff") + u'\n' + tr("Focus on recent changes") });
    // Index 0 is written out rather than derived from the form; it matches because `source` starts
    // as "url-scan". Changing that default means changing this line too, and the same goes for the
    // suite picker and "smoke".
    source->setCurrentIndex(0);
    connect(source, &ChoiceButtons::activated, this, [form](int index) {
        // The clamp keeps the array access in range: -1 would give "url-scan" and 5 would give
        // "git-diff".
        form->source = QString::fromLatin1(sources[std::clamp(index, 0, 2)]);
        form->edited();
    });
    auto *suite = new SegmentedControl;
    suite->setOptions({ tr("Smoke (5–15 scenarios)"), tr("Regression (10–30 scenarios)") });
    suite->setCurrentIndex(0);
    connect(suite, &ChoiceButtons::activated, this, [form](int index) {
        // Any index other than 1 counts as smoke, so no further value can reach the form from
        // here.
        form->suiteType = index == 1 ? QStringLiteral("regression") : QStringLiteral("smoke");
        form->edited();
    });
    auto *repo = sheetField(f.githubRepo, tr("owner/repo"), this, [form] { form->edited(); });
    m_repoRow = new QWidget;
    auto *repoLayout = new QFormLayout(m_repoRow);
    repoLayout->setContentsMargins(0, 0, 0, 0);
    repoLayout->addRow(tr("Repository"), repo);
    auto *diff = new QPlainTextEdit;
    diff->setPlaceholderText(tr("Paste git diff output…"));
    diff->setFont(Theme::callout(font(), true));
    diff->setFixedHeight(140);
    // QPlainTextEdit's signal carries no text, so the whole content is read again on each change.
    connect(diff, &QPlainTextEdit::textChanged, this, [form, diff] {
        form->gitDiff = diff->toPlainText();
        form->edited();
    });
    m_diffRow = diff;

    m_formBox = new QGroupBox;
    auto *formLayout = new QFormLayout(m_formBox);
    formLayout->addRow(tr("Source"), source);
    formLayout->addRow(tr("Suite"), suite);
    formLayout->addRow(m_repoRow);
    // Added without a label, the widget spans the full row, so hiding it leaves no orphaned label
    // behind.
    formLayout->addRow(m_diffRow);

    auto *note = new QWidget;
    auto *noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(new BusyIndicator(14));
    noteLayout->addWidget(sheetCaption(tr("Generating… this usually takes under a minute.")));
    // The note is handed to the frame, which shows it only while the form is busy; the other two
    // sheets pass none.
    finish(m_formBox, note);
    connect(form, &BrowserSheetModel::changed, this, &BrowserGenerateSheet::sync);
    sync();
}

void BrowserGenerateSheet::act()
{
    detach(m_form->generate());
}

void BrowserGenerateSheet::sync()
{
    // The source strings are compared literally and must match the `sources` array in the
    // constructor. The hidden inputs keep their content, so switching the source back and forth
    // loses nothing.
    m_repoRow->setVisible(m_form->source == u"github-repo");
    m_diffRow->setVisible(m_form->source == u"git-diff");
    // Disabling the box disables every input in it, so the form cannot change under a running
    // request. Cancel lies outside the box and stays usable.
    m_formBox->setEnabled(!m_form->busy());
    adjustSize();
}

} // namespace Pelorin
