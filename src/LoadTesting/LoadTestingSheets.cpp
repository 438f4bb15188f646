#include "LoadTesting/LoadTestingSheets.h"

#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingViewKit.h"
#include "Shared/OutsideText.h"
#include "Widgets/ChooseFolder.h"
#include "Widgets/EnvVarsEditor.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace LoadTestingViews;

LoadStepSpinBox::LoadStepSpinBox(int minimum, int maximum, Stepper stepper, QWidget *parent)
    : QSpinBox(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_stepper(std::move(stepper))
{
    setRange(minimum, maximum);
}

void LoadStepSpinBox::setStoredValue(qint64 value)
{
    const int shown
        = int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    setRange(std::min(m_minimum, shown), std::max(m_maximum, shown));
    setValue(shown);
}

void LoadStepSpinBox::stepBy(int steps)
{
    // A press brings a value from outside the range back into it; the range then narrows again.
    const qint64 next = m_stepper ? m_stepper(value(), steps) : qint64(value()) + steps;
    setStoredValue(std::clamp<qint64>(next, m_minimum, m_maximum));
}

void Internal::releaseSheetModel(QObject *model, std::function<bool()> busy)
{
    if (!model)
        return;
    if (!busy()) {
        model->deleteLater();
        return;
    }
    // Its request runs on; the model goes once it has ended.
    auto *watch = new QObject(model);
    const auto check = [model, busy, watch] {
        if (!busy()) {
            delete watch;
            model->deleteLater();
        }
    };
    if (auto *project = qobject_cast<LoadProjectSheetModel *>(model))
        QObject::connect(project, &LoadProjectSheetModel::changed, watch, check);
    else if (auto *config = qobject_cast<StressConfigSheetModel *>(model))
        QObject::connect(config, &StressConfigSheetModel::changed, watch, check);
    else if (auto *generate = qobject_cast<GenerateStressConfigModel *>(model))
        QObject::connect(generate, &GenerateStressConfigModel::changed, watch, check);
}

namespace {

QLabel *loadFooter(const ShownText &text)
{
    QLabel *label = textLabel(text, 0.85, QFont::Normal, Theme::secondaryLabel());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLineEdit *loadField(
    const QString &text, const QString &placeholder, QWidget *context, std::function<void(QString)> set)
{
    auto *field = new QLineEdit;
    setStoredText(field, Outside(text)); // the form's text as stored: read-only past what a field lays out
    field->setPlaceholderText(placeholder);
    QObject::connect(field, &QLineEdit::textChanged, context, std::move(set));
    return field;
}

// The frame the editing sheets share: the title, the form's sections in a scrolling column, the
// error line and the button row.
void loadAssembleSheet(QDialog *sheet, const QString &title, std::initializer_list<QWidget *> sections,
    QLabel *error, QHBoxLayout *buttons)
{
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(20, 12, 20, 12);
    for (QWidget *section : sections)
        contentLayout->addWidget(section);
    contentLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *heading = sheetTitle(title);
    heading->setContentsMargins(20, 20, 20, 0);
    layout->addWidget(heading);
    layout->addWidget(scroll, 1);
    error->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(error);
    buttons->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(buttons);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace

// ---- project ----

LoadProjectSheet::LoadProjectSheet(LoadProjectSheetModel *model, ChooseFolder chooseFolder, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
    , m_chooseFolder(std::move(chooseFolder))
{
    LoadProjectSheetModel &form = *model;
    setWindowTitle(form.title());
    setWindowModality(Qt::WindowModal);
    setFixedSize(540, 600);
    const auto edited = [this] {
        if (m_model)
            m_model->edited();
    };

    auto *general = new QGroupBox;
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(tr("Name"), loadField(form.name, {}, this, [this, edited](const QString &t) {
        m_model->name = t;
        edited();
    }));
    generalForm->addRow(tr("Description"),
        loadField(form.description, tr("Optional"), this, [this, edited](const QString &t) {
            m_model->description = t;
            edited();
        }));

    auto *runs = new QGroupBox;
    auto *runsForm = new QFormLayout(runs);
    auto *mode = new QComboBox;
    mode->setObjectName(QStringLiteral("mode"));
    for (LoadTestMode each : LoadTestModes::all())
        mode->addItem(LoadTestModes::label(each));
    mode->setCurrentIndex(int(LoadTestModes::all().indexOf(form.testMode)));
    connect(mode, &QComboBox::currentIndexChanged, this, [this, edited](int index) {
        m_model->testMode = LoadTestModes::all().value(index, LoadTestMode::Pytest);
        edited();
    });
    runsForm->addRow(tr("Runs"), mode);
    auto *suite = new QComboBox;
    suite->setObjectName(QStringLiteral("suite"));
    for (LoadTestSuiteKind each : LoadTestSuiteKinds::all())
        suite->addItem(LoadTestSuiteKinds::label(each));
    suite->setCurrentIndex(int(LoadTestSuiteKinds::all().indexOf(form.testSuite)));
    connect(suite, &QComboBox::currentIndexChanged, this, [this, edited](int index) {
        m_model->testSuite = LoadTestSuiteKinds::all().value(index, LoadTestSuiteKind::Both);
        edited();
    });
    m_suiteRow = suite;
    runsForm->addRow(tr("pytest suite"), suite);
    m_target = loadField(form.targetUrl, {}, this, [this, edited](const QString &t) {
        m_model->targetUrl = t;
        edited();
    });
    m_target->setObjectName(QStringLiteral("targetUrl"));
    runsForm->addRow(tr("Target URL"), m_target);
    m_modeFooter = loadFooter(ShownText());
    runsForm->addRow(m_modeFooter);

    auto *folder = new QGroupBox;
    auto *folderForm = new QFormLayout(folder);
    m_workingDir = loadField(form.workingDir, tr("my-service"), this, [this, edited](const QString &t) {
        m_model->workingDir = t;
        edited();
    });
    m_workingDir->setObjectName(QStringLiteral("workingDir"));
    auto *choose = new QPushButton(tr("Choose…"));
    choose->setObjectName(QStringLiteral("choose"));
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        const QString start = m_model->chooserStart();
        const std::optional<QString> chosen
            = m_chooseFolder ? m_chooseFolder(start, this) : LocalTools::chooseFolder(start, this);
        if (chosen && m_model)
            m_workingDir->setText(*chosen);
    });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_workingDir, 1);
    folderRow->addWidget(choose);
    folderForm->addRow(tr("Working folder"), folderRow);
    folderForm->addRow(loadFooter(LoadProjectSheetModel::workingFolderFooter()));

    auto *env = new QGroupBox(tr("Environment variables"));
    auto *envLayout = new QVBoxLayout(env);
    auto *editor = new EnvVarsEditor(true, QStringLiteral("KEY"));
    editor->setRows(form.env);
    connect(editor, &EnvVarsEditor::rowsChanged, this, [this, editor, edited] {
        m_model->env = editor->rows();
        edited();
    });
    envLayout->addWidget(editor);

    m_error = errorLine();
    QHBoxLayout *buttons = sheetButtons(this, m_confirm, form.confirmTitle());
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_model && m_model->valid() && !m_model->saving())
            detach(m_model->save());
    });
    connect(model, &LoadProjectSheetModel::changed, this, &LoadProjectSheet::sync);
    connect(model, &LoadProjectSheetModel::finished, this, &QDialog::accept);

    loadAssembleSheet(this, form.title(), { general, runs, folder, env }, m_error, buttons);
    sync();
}

LoadProjectSheet::~LoadProjectSheet()
{
    LoadProjectSheetModel *model = m_model;
    Internal::releaseSheetModel(model, [model = QPointer(model)] { return model && model->saving(); });
}

void LoadProjectSheet::sync()
{
    if (!m_model)
        return;
    m_suiteRow->setEnabled(m_model->showsSuite());
    m_suiteRow->setVisible(m_model->showsSuite());
    if (auto *form = qobject_cast<QFormLayout *>(m_suiteRow->parentWidget()->layout()))
        form->setRowVisible(m_suiteRow, m_model->showsSuite());
    m_target->setPlaceholderText(m_model->targetPlaceholder());
    m_modeFooter->setText(m_model->modeFooter());
    showError(m_error, m_model->error());
    m_confirm->setEnabled(m_model->valid() && !m_model->saving());
}

// ---- stress configuration ----

StressConfigSheet::StressConfigSheet(StressConfigSheetModel *model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
{
    model->seed();
    StressConfigSheetModel &form = *model;
    setWindowTitle(tr("Edit Stress Config"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(580, 640);
    const auto edited = [this] {
        if (m_model)
            m_model->edited();
    };

    auto *general = new QGroupBox;
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(tr("Name"), loadField(form.name, {}, this, [this, edited](const QString &t) {
        m_model->name = t;
        edited();
    }));
    auto *target = loadField(form.targetUrl, {}, this, [this, edited](const QString &t) {
        m_model->targetUrl = t;
        edited();
    });
    target->setObjectName(QStringLiteral("targetUrl"));
    generalForm->addRow(tr("Target URL"), target);

    auto *endpoints = new QGroupBox(tr("Endpoints"));
    auto *endpointsLayout = new QVBoxLayout(endpoints);
    m_endpoints = new QVBoxLayout;
    m_endpoints->setSpacing(6);
    endpointsLayout->addLayout(m_endpoints);
    auto *add = new QPushButton(Icons::get(QStringLiteral("plus")), tr("Add Endpoint"));
    add->setObjectName(QStringLiteral("addEndpoint"));
    add->setFlat(true);
    add->setAutoDefault(false);
    setPointer(add);
    connect(add, &QPushButton::clicked, this, [this] {
        m_model->addEndpoint();
        rebuildEndpoints();
    });
    endpointsLayout->addWidget(add, 0, Qt::AlignLeft);

    auto *load = new QGroupBox(tr("Load"));
    auto *loadForm = new QFormLayout(load);
    m_concurrency = new LoadStepSpinBox(1, 1000, &StressConfigSheetModel::steppedConcurrency);
    m_concurrency->setObjectName(QStringLiteral("concurrency"));
    m_concurrency->setStoredValue(form.concurrency);
    connect(m_concurrency, &QSpinBox::valueChanged, this, [this, edited](int value) {
        m_model->concurrency = value;
        edited();
    });
    loadForm->addRow(tr("Concurrent connections"), m_concurrency);
    auto *duration = new LoadStepSpinBox(5, 600, [](qint64 value, int steps) { return value + 5 * steps; });
    duration->setObjectName(QStringLiteral("duration"));
    duration->setSuffix(QStringLiteral(" s"));
    duration->setStoredValue(form.duration);
    connect(duration, &QSpinBox::valueChanged, this, [this, edited](int value) {
        m_model->duration = value;
        edited();
    });
    loadForm->addRow(tr("Duration"), duration);
    auto *ramp = new QComboBox;
    ramp->setObjectName(QStringLiteral("ramp"));
    for (const StressConfigSheetModel::Ramp &each : StressConfigSheetModel::ramps())
        ramp->addItem(each.label, each.value);
    const int rampIndex = ramp->findData(form.ramp);
    if (rampIndex < 0)
        ramp->addItem(
            OutsideText::rowText(form.ramp), form.ramp); // a pattern this build does not name stays as it is
    ramp->setCurrentIndex(rampIndex < 0 ? ramp->count() - 1 : rampIndex);
    connect(ramp, &QComboBox::currentIndexChanged, this, [this, ramp, edited](int) {
        m_model->ramp = ramp->currentData().toString();
        edited();
    });
    loadForm->addRow(tr("Ramp-up"), ramp);
    auto *steps = new LoadStepSpinBox(2, 20, {});
    steps->setObjectName(QStringLiteral("rampSteps"));
    steps->setStoredValue(form.rampSteps);
    connect(steps, &QSpinBox::valueChanged, this, [this, edited](int value) {
        m_model->rampSteps = value;
        edited();
    });
    m_stepsRow = steps;
    loadForm->addRow(tr("Steps"), steps);

    auto *headers = new QGroupBox(tr("Headers"));
    auto *headersLayout = new QVBoxLayout(headers);
    auto *editor = new EnvVarsEditor(false, QStringLiteral("Header"));
    editor->setRows(form.headers);
    connect(editor, &EnvVarsEditor::rowsChanged, this, [this, editor, edited] {
        m_model->headers = editor->rows();
        edited();
    });
    headersLayout->addWidget(editor);

    m_error = errorLine();
    QHBoxLayout *buttons = sheetButtons(this, m_confirm, tr("Save"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_model && m_model->valid())
            detach(m_model->save());
    });
    connect(model, &StressConfigSheetModel::changed, this, &StressConfigSheet::sync);
    connect(model, &StressConfigSheetModel::finished, this, &QDialog::accept);

    loadAssembleSheet(
        this, tr("Edit Stress Config"), { general, endpoints, load, headers }, m_error, buttons);
    rebuildEndpoints();
    sync();
}

StressConfigSheet::~StressConfigSheet()
{
    StressConfigSheetModel *model = m_model;
    Internal::releaseSheetModel(model, [model = QPointer(model)] { return model && model->saving(); });
}

void StressConfigSheet::rebuildEndpoints()
{
    while (QLayoutItem *item = m_endpoints->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const StressEndpoint &endpoint : std::as_const(m_model->endpoints)) {
        const QUuid id = endpoint.id;
        const auto edit = [this, id](const std::function<void(StressEndpoint &)> &change) {
            for (StressEndpoint &each : m_model->endpoints)
                if (each.id == id)
                    change(each);
            m_model->edited();
        };
        auto *block = new QWidget;
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        // Each item holds its method as data: one the runner stored that we don't list shows its
        // row's start, and is sent back as stored.
        auto *method = new QComboBox;
        for (const QString &known : StressConfigSheetModel::methods())
            method->addItem(known, known);
        if (!StressConfigSheetModel::methods().contains(endpoint.method.wire())) {
            method->addItem(endpoint.method.row(), endpoint.method.wire());
            method->setItemData(method->count() - 1, endpoint.method.toolTip(), Qt::ToolTipRole);
        }
        method->setCurrentIndex(method->findData(endpoint.method.wire()));
        method->setFixedWidth(90);
        auto *path = new QLineEdit;
        setStoredText(path, endpoint.path); // edited as stored
        path->setPlaceholderText(tr("Path"));
        path->setFont(Theme::callout(path->font(), true));
        auto *weight = new LoadStepSpinBox(1, 100, {});
        weight->setPrefix(QStringLiteral("×"));
        weight->setToolTip(tr("Relative weight"));
        weight->setStoredValue(endpoint.weight);
        auto *remove = new QToolButton;
        remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
        remove->setAutoRaise(true);
        remove->setToolTip(tr("Remove"));
        setPointer(remove);
        row->addWidget(method);
        row->addWidget(path, 1);
        row->addWidget(weight);
        row->addWidget(remove);
        blockLayout->addLayout(row);
        auto *body = new QPlainTextEdit;
        setStoredText(body, endpoint.body);
        body->setPlaceholderText(tr("JSON body"));
        body->setFont(Theme::callout(body->font(), true));
        body->setFixedHeight(body->fontMetrics().lineSpacing() * 4 + 12);
        body->setVisible(endpoint.method != u"GET");
        blockLayout->addWidget(body);
        connect(method, &QComboBox::currentIndexChanged, this, [edit, body, method](int index) {
            const QString chosen = method->itemData(index).toString();
            edit([&](StressEndpoint &e) { e.method = Outside(chosen); });
            body->setVisible(chosen != u"GET");
        });
        connect(path, &QLineEdit::textChanged, this,
            [edit](const QString &text) { edit([&](StressEndpoint &e) { e.path = Outside(text); }); });
        connect(weight, &QSpinBox::valueChanged, this,
            [edit](int value) { edit([&](StressEndpoint &e) { e.weight = value; }); });
        if (!body->isReadOnly()) // else the body stays as stored
            connect(body, &QPlainTextEdit::textChanged, this,
                [edit, body] { edit([&](StressEndpoint &e) { e.body = Outside(storedTextOf(body)); }); });
        connect(remove, &QToolButton::clicked, this, [this, id] {
            m_model->removeEndpoint(id);
            QMetaObject::invokeMethod(this, &StressConfigSheet::rebuildEndpoints, Qt::QueuedConnection);
        });
        m_endpoints->addWidget(block);
    }
}

void StressConfigSheet::sync()
{
    if (!m_model)
        return;
    const bool steps = m_model->ramp == u"step";
    if (auto *form = qobject_cast<QFormLayout *>(m_stepsRow->parentWidget()->layout()))
        form->setRowVisible(m_stepsRow, steps);
    showError(m_error, m_model->error());
    m_confirm->setEnabled(m_model->valid());
}

// ---- generation ----

GenerateStressConfigSheet::GenerateStressConfigSheet(GenerateStressConfigModel *model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
{
    setWindowTitle(tr("Generate a Stress Config"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(sheetTitle(tr("Generate a Stress Config")));
    if (model->hasTarget()) {
        QLabel *text = loadFooter(model->explanation());
        text->setFont(Theme::callout(font()));
        layout->addWidget(text);
    } else {
        auto *warning = new QWidget;
        warning->setObjectName(QStringLiteral("noTarget"));
        auto *row = new QHBoxLayout(warning);
        row->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 14,
            Theme::color(NamedColor::Orange), devicePixelRatioF()));
        QLabel *text = textLabel(ShownText::ours(tr("Set a target URL on the project first.")), 1.0,
            QFont::Normal, Theme::color(NamedColor::Orange));
        row->addWidget(icon);
        row->addWidget(text, 1);
        layout->addWidget(warning);
    }
    layout->addWidget(new QLabel(tr("Extra context (optional)")));
    auto *context = new QPlainTextEdit;
    context->setObjectName(QStringLiteral("context"));
    context->setPlaceholderText(tr("e.g. focus on the checkout API, expect 500 concurrent users"));
    context->setFixedHeight(context->fontMetrics().lineSpacing() * 4 + 14);
    connect(context, &QPlainTextEdit::textChanged, this, [this, context] {
        if (!m_model)
            return;
        m_model->context = context->toPlainText();
        m_model->edited();
    });
    layout->addWidget(context);
    m_error = errorLine();
    layout->addWidget(m_error);
    QHBoxLayout *buttons = sheetButtons(this, m_confirm, tr("Generate"));
    m_progress = new QWidget;
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(new BusyIndicator(14));
    progress->addWidget(textLabel(
        ShownText::ours(tr("Scanning and generating…")), 12.0 / 13, QFont::Normal, Theme::secondaryLabel()));
    buttons->insertWidget(0, m_progress);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_model && m_model->canGenerate())
            detach(m_model->generate());
    });
    connect(model, &GenerateStressConfigModel::changed, this, &GenerateStressConfigSheet::sync);
    connect(model, &GenerateStressConfigModel::finished, this, &QDialog::accept);
    setAttribute(Qt::WA_DeleteOnClose);
    sync();
}

GenerateStressConfigSheet::~GenerateStressConfigSheet()
{
    GenerateStressConfigModel *model = m_model;
    Internal::releaseSheetModel(model, [model = QPointer(model)] { return model && model->generating(); });
}

void GenerateStressConfigSheet::sync()
{
    if (!m_model)
        return;
    m_progress->setVisible(m_model->generating());
    showError(m_error, m_model->error());
    m_confirm->setEnabled(m_model->canGenerate());
}

} // namespace Pelorin

#include "moc_LoadTestingSheets.cpp"
