/*
 * Builds the widgets of three sections once and afterwards updates them from OptikonPaneModel.
 * Edits and clicks go to the model's setters and actions; its changed() signal comes back into
 * refresh(), while ticked() runs the much smaller tick(), which rewrites only the elapsed-time
 * labels. The model rows are not built once: rebuildRows() deletes and recreates them whenever a
 * text key of their content differs from the last one. The section methods fill the member
 * pointers that refresh() uses without checking, so all three must run before the first refresh.
 */
#include "Settings/AI/OptikonPane.h"

#include "AppModel/AppModel.h"
#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIModelPicker.h"
#include "Settings/AI/OptikonPaneModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

using OptikonControl = OptikonPaneModel::RowControl;

// Changes one role in a copy of the widget's palette and leaves the other roles as they were. The
// theme colour is looked up at the moment of the call, so a widget tinted earlier keeps its old
// colour until it is tinted or built again.
void optikonTint(QWidget *widget, NamedColor color, QPalette::ColorRole role = QPalette::WindowText)
{
    QPalette palette = widget->palette();
    palette.setColor(role, Theme::color(color));
    widget->setPalette(palette);
}

// The model has a single changed() signal for all its properties, so a binding made here is also
// notified when another field is edited. The setters emit only on a real difference, so writing
// the same value back does not start another round.
PaneValue<QString> optikonText(OptikonPaneModel *model, QString (OptikonPaneModel::*get)() const,
    void (OptikonPaneModel::*set)(const QString &))
{
    return PaneValue<QString>::member(model, get, set, &OptikonPaneModel::changed);
}

QLineEdit *optikonField(const QString &name, const PaneValue<QString> &value)
{
    auto *field = bindTo(new QLineEdit, value);
    field->setObjectName(name);
    field->setFont(PaneStyle::monospaced());
    return field;
}

// With a label passed in, the text argument is ignored and the label keeps its own; modelRow()
// relies on this for its elided chip. The scaling is relative to the label's current font, 10 pt
// becoming 8.5 pt, so a second call on the same label would shrink it again.
QLabel *optikonCaption(const ShownText &text, NamedColor color, QLabel *label = nullptr)
{
    if (!label)
        label = PaneStyle::plainLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    optikonTint(label, color);
    return label;
}

} // namespace

// The order matters: the sections first, then the gate that wraps them, then the connections, and
// refresh() last, because refresh() touches widgets from all three sections and the save actions.
OptikonPane::OptikonPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new OptikonPaneModel(app, this))
{
    OptikonPaneModel *model = m_model;
    auto *content = new QWidget;
    PaneStyle::attachForm(content, Column { statusSection(), connectionSection(), modelsSection() });
    // The gate receives the load as a function; nothing else in this class starts it. The lambda
    // holds the model pointer rather than the pane.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(model, &OptikonPaneModel::changed, this, &OptikonPane::refresh);
    connect(model, &OptikonPaneModel::ticked, this, &OptikonPane::tick);
    // Busy flags live in PaneState and change without changed(). Without this connection the
    // buttons and the spinner would not follow a request that starts or ends.
    connect(&model->state(), &PaneState::busyChanged, this, &OptikonPane::refresh);
    connect(&Theme::instance(), &Theme::schemeChanged, this, [this] {
        // An emptied key no longer matches the rows on screen, so the refresh that follows builds
        // them again in the new colours.
        m_shownRows.clear(); // colours are set when a row is built
        refresh();
    });
    refresh();
}

// The labels start out empty and get their texts in refresh(). All three server icons sit in the
// same row, and refresh() leaves exactly one of them visible.
QWidget *OptikonPane::statusSection()
{
    OptikonPaneModel *model = m_model;
    // The index carries the meaning that refresh() relies on: 0 is healthy, 1 is enabled but not
    // healthy, 2 is not healthy and turned off.
    m_serverIcons[0] = PaneStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green);
    m_serverIcons[1]
        = PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange);
    m_serverIcons[2] = PaneStyle::symbolLabel(QStringLiteral("minus.circle"), NamedColor::Secondary);
    m_server = PaneStyle::plainLabel(ShownText());
    m_server->setObjectName(QStringLiteral("server"));
    PaneStyle::limitLines(m_server, 2);
    m_version = PaneStyle::valueLabel(ShownText::ours(QStringLiteral("version")));
    m_loaded = PaneStyle::valueLabel(QStringLiteral("loadedModels"));
    m_loaded->setWordWrap(true);
    m_serving = PaneStyle::valueLabel(QStringLiteral("serving"));
    PaneStyle::useTabularDigits(m_serving);
    m_stop = new QPushButton(tr("Stop Serving"));
    m_stop->setObjectName(QStringLiteral("stopServing"));
    // A push button draws its text with ButtonText, so the default WindowText role would leave the
    // label uncoloured.
    optikonTint(m_stop, NamedColor::Red, QPalette::ButtonText);
    m_check = new QPushButton(tr("Check Again"));
    m_check->setObjectName(QStringLiteral("checkAgain"));
    m_spinner = new BusyIndicator(14);
    m_starting = PaneStyle::secondaryLabel(
        ShownText::ours(tr("Starting the model server… this can take a minute.")));
    m_starting->setObjectName(QStringLiteral("starting"));
    // Both actions run in the model under the ids "serve" and "status"; refresh() reads the same
    // ids back to enable or disable these buttons.
    connect(m_stop, &QPushButton::clicked, model, &OptikonPaneModel::stopServe);
    connect(m_check, &QPushButton::clicked, model, &OptikonPaneModel::refreshStatus);

    auto *server
        = Row { spacing(6), m_serverIcons[0], m_serverIcons[1], m_serverIcons[2], m_server }.emerge();
    return Group {
        ShownText::ours(tr("Status")),
        Column { Form { ShownText::ours(tr("Server")), server, br, ShownText::ours(tr("Version")), m_version,
                     br, ShownText::ours(tr("Loaded models")), m_loaded, br, ShownText::ours(tr("Serving")),
                     m_serving },
            Row { spacing(8), m_stop, m_check, m_spinner, m_starting, Stretch() } }
    }.widget();
}

// The bound fields follow the model through their bindings, so they are locals. Only the problem
// label and the save actions are kept as members, because refresh() has to update them.
QWidget *OptikonPane::connectionSection()
{
    OptikonPaneModel *model = m_model;
    // The box writes to the model at once, before any save, so the server icon already switches
    // between the warning and the turned-off symbol while the change is unsaved.
    auto *enabled = bindTo(new QCheckBox(tr("Use Optikon for visual checks")),
        PaneValue<bool>::member(
            model, &OptikonPaneModel::enabled, &OptikonPaneModel::setEnabled, &OptikonPaneModel::changed));
    enabled->setObjectName(QStringLiteral("enabled"));
    auto *host = optikonField(
        QStringLiteral("host"), optikonText(model, &OptikonPaneModel::host, &OptikonPaneModel::setHost));
    auto *port = new IntField(ShownText::ours(tr("Port")),
        PaneValue<int>::member(
            model, &OptikonPaneModel::port, &OptikonPaneModel::setPort, &OptikonPaneModel::changed),
        1, 65535);
    port->setObjectName(QStringLiteral("port"));
    // Shown and edited in seconds, although the runner's settings hold milliseconds: 15 here is
    // sent as 15000.
    auto *timeout = new IntField(ShownText::ours(tr("Timeout")),
        PaneValue<int>::member(model, &OptikonPaneModel::timeoutSeconds, &OptikonPaneModel::setTimeoutSeconds,
            &OptikonPaneModel::changed),
        1, 300, ShownText::ours(tr("seconds")));
    timeout->setObjectName(QStringLiteral("timeout"));
    auto *detection = optikonField(QStringLiteral("detectionModel"),
        optikonText(model, &OptikonPaneModel::detectionModel, &OptikonPaneModel::setDetectionModel));
    auto *vlm = optikonField(QStringLiteral("vlmModel"),
        optikonText(model, &OptikonPaneModel::vlmModel, &OptikonPaneModel::setVlmModel));
    m_problem = PaneStyle::secondaryLabel(ShownText());
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_actions = PaneActions::forState(
        model->state(), [model] { model->save(); }, m_problem);

    Form form { enabled, br, aiRowLabel(ShownText::ours(tr("Host"))), host, br, port, br, timeout, br,
        aiRowLabel(ShownText::ours(tr("Detection model"))), detection, br,
        aiRowLabel(ShownText::ours(tr("Vision-language model"))), vlm };
    // The cast is unchecked and holds only as long as Form is built on a QFormLayout.
    static_cast<QFormLayout *>(form.layout())->setHorizontalSpacing(12);
    return Group {
        ShownText::ours(tr("Connection")),
        Column { form, m_actions,
            PaneStyle::captionLabel(ShownText::ours(
                tr("Optikon runs vision models on this computer so screenshots never leave it. "
                   "Install the optikon CLI to download and serve models."))) }
    }.widget();
}

// The two row layouts are created empty and belong to rebuildRows(). Listed models go above the
// download line; downloads whose name is not in the list go below it and move up once a later
// listing contains them.
QWidget *OptikonPane::modelsSection()
{
    OptikonPaneModel *model = m_model;
    m_refresh = new QPushButton(tr("Refresh"));
    m_refresh->setObjectName(QStringLiteral("refreshModels"));
    m_refresh->setFlat(true);
    setPointer(m_refresh);
    // loadModels() does not run under a PaneState id, so this button is not disabled meanwhile.
    // Overlapping clicks are sorted out by the model, which drops the answer of any but the newest
    // load.
    connect(m_refresh, &QPushButton::clicked, model, [model] { detach(model->loadModels()); });
    m_modelsIcon = PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle"), NamedColor::Orange, 14);
    m_modelsMessage = PaneStyle::plainLabel(ShownText());
    m_modelsMessage->setObjectName(QStringLiteral("modelsMessage"));
    m_modelsMessage->setWordWrap(true);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    m_otherRows = new QVBoxLayout;
    m_otherRows->setContentsMargins(0, 0, 0, 0);
    m_otherRows->setSpacing(8);
    m_pullField = optikonField(QStringLiteral("pullName"),
        optikonText(model, &OptikonPaneModel::pullName, &OptikonPaneModel::setPullName));
    m_pullField->setAccessibleName(tr("Model name"));
    m_pullField->setPlaceholderText(tr("Download another model by name"));
    markNotAnEdit(m_pullField); // what is downloaded next, not what is saved
    m_pullButton = new QPushButton(tr("Download"));
    m_pullButton->setObjectName(QStringLiteral("pullByName"));
    connect(m_pullButton, &QPushButton::clicked, model, &OptikonPaneModel::pullByName);
    // Return reaches the model even while the Download button is disabled, so pullByName() checks
    // the name again itself.
    connect(m_pullField, &QLineEdit::returnPressed, model, &OptikonPaneModel::pullByName);

    auto *header = PaneStyle::plainLabel(ShownText::ours(tr("Models")));
    QFont bold = header->font();
    bold.setWeight(QFont::DemiBold);
    header->setFont(bold);
    return Column {
        Row { header, Stretch(), m_refresh },
        Group { ShownText(),
            Column { Row { spacing(6), align(m_modelsIcon, Qt::AlignTop), m_modelsMessage }, m_rows,
                Row { spacing(8), m_pullField, m_pullButton }, m_otherRows,
                PaneStyle::captionLabel(
                    ShownText::ours(tr("Downloads run in the background and can take several minutes. "
                                       "You can leave this page."))) } }
    }.emerge();
}

// Makes a new widget for what the model says about this name at this moment. The result is not
// updated later, apart from the elapsed label, so whatever it depends on has to be part of the key
// in rebuildRows().
QWidget *OptikonPane::rowControl(const QString &name, bool downloaded)
{
    OptikonPaneModel *model = m_model;
    const OptikonControl control = model->control(name, downloaded);
    switch (control.kind) {
    case OptikonControl::Kind::Downloading: {
        auto *label = optikonCaption(ShownText::ours(control.text), NamedColor::Secondary);
        label->setObjectName(QStringLiteral("elapsed"));
        PaneStyle::useTabularDigits(label);
        // Registered by name so that tick() can rewrite the text in place. The pointer is not
        // owned and is valid only as long as the row; rebuildRows() empties the hash before it
        // deletes rows.
        m_elapsed.insert(name, label);
        return Row { spacing(6), new BusyIndicator(12), label }.emerge();
    }
    case OptikonControl::Kind::Retry: {
        auto *retry = new QPushButton(tr("Retry"));
        retry->setObjectName(QStringLiteral("retry"));
        retry->setToolTip(control.error ? control.error->toolTip() : QString());
        connect(retry, &QPushButton::clicked, model, [model, name] { model->pull(name); });
        auto *mark = PaneStyle::symbolLabel(QStringLiteral("xmark.octagon.fill"), NamedColor::Red);
        // A failure without a text leaves the button's tooltip empty, but the mark still says that
        // the download failed.
        mark->setToolTip(
            control.error ? control.error->toolTip() : OutsideText::toolTip(tr("Download failed")));
        return Row { spacing(6), retry, mark }.emerge();
    }
    case OptikonControl::Kind::Serving: {
        auto *icon
            = PaneStyle::symbolLabel(QStringLiteral("dot.radiowaves.left.and.right"), NamedColor::Green, 12);
        auto *label = optikonCaption(ShownText::ours(control.text), NamedColor::Green);
        label->setObjectName(QStringLiteral("servingMark"));
        return Row { spacing(4), icon, label }.emerge();
    }
    case OptikonControl::Kind::Serve: {
        auto *serve = new QPushButton(tr("Serve"));
        serve->setObjectName(QStringLiteral("serve"));
        // Set only when the button is built, which is why the "serve" busy flag is part of the
        // rebuild key.
        serve->setEnabled(!model->state().isBusy(QStringLiteral("serve")));
        connect(serve, &QPushButton::clicked, model, [model, name] { model->startServe(name); });
        return serve;
    }
    // Leaves the switch for the plain Download button below, so the function returns a widget
    // after the switch as well.
    case OptikonControl::Kind::Download:
        break;
    }
    auto *download = new QPushButton(tr("Download"));
    download->setObjectName(QStringLiteral("download"));
    connect(download, &QPushButton::clicked, model, [model, name] { model->pull(name); });
    return download;
}

// Empty task and description and a missing size simply add no widget. Downloads outside the list
// use this: they pass only a name, and their row consists of the name and its control.
QWidget *OptikonPane::modelRow(const Outside &model, const Outside &task, const Outside &description,
    const std::optional<QString> &size, bool downloaded)
{
    const QString &name = model.wire(); // names the row and its requests, never shown
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("model:") + name);
    auto *title = PaneStyle::plainLabel(model.row());
    QFont mono = PaneStyle::monospaced();
    mono.setWeight(QFont::Medium);
    title->setFont(mono);
    Row nameLine { spacing(6), title };
    if (!task.isEmpty()) {
        auto *chip = new PaneStyle::TintedBox(NamedColor::Secondary, 0.15);
        // A long task ends in an ellipsis inside its chip instead of widening the row.
        auto *chipText = optikonCaption(ShownText(), NamedColor::Secondary, new ElidedLabel(task.row()));
        chipText->setObjectName(QStringLiteral("task"));
        Row { margins(5, 0, 5, 0), chipText }.attachTo(chip);
        nameLine.layout()->addWidget(chip);
    }
    // Added after the optional chip, so title and chip stay together at the left.
    static_cast<QBoxLayout *>(nameLine.layout())->addStretch();
    auto *text = Column { spacing(2), nameLine }.emerge();
    if (!description.isEmpty()) {
        auto *detail = PaneStyle::captionLabel(description.wrapped());
        detail->setObjectName(QStringLiteral("description"));
        PaneStyle::limitLines(detail, 2);
        text->layout()->addWidget(detail);
    }
    // The name and description take the row's width: beside a stretch the wrapping description
    // would keep only a narrow column.
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Row line { spacing(10), text };
    if (size) {
        auto *sizeLabel = PaneStyle::captionLabel(ShownText::ours(*size));
        sizeLabel->setObjectName(QStringLiteral("size"));
        sizeLabel->setWordWrap(false);
        line.layout()->addWidget(sizeLabel);
    }
    line.layout()->addWidget(rowControl(name, downloaded));
    static_cast<QBoxLayout *>(line.layout())->setContentsMargins(0, 0, 0, 0);
    line.attachTo(row);
    return row;
}

// Searches the whole widget tree below the pane and gives null for an unknown name. The pointer
// must not be kept, because the next rebuild deletes the row.
QWidget *OptikonPane::row(const QString &name) const
{
    return findChild<QWidget *>(QStringLiteral("model:") + name);
}

// Elapsed time is deliberately absent from the key: a running download keeps the same kind, so its
// row stays and tick() alone moves the label on.
void OptikonPane::rebuildRows()
{
    const OptikonPaneModel &model = *m_model;
    // Built again only when what the rows show changes, not on every keystroke or tick.
    QStringList shape;
    for (const AIOptikonModel &m : model.models()) {
        const OptikonControl c = model.control(m.name.wire(), m.downloaded);
        // The downloaded flag enters only through the control's kind, since choosing the control
        // is all a row uses it for. When it turns true, the kind goes from Download to Serve and
        // the key differs.
        shape.append(m.name.wire() + u'|' + m.task.wire() + u'|' + m.description.wire() + u'|'
            + QString::number(m.sizeMb) + u'|' + QString::number(int(c.kind)) + u'|'
            + c.error.value_or(Outside()).wire()); // not shown: a rebuild key
    }
    for (const QString &name : model.otherPulls()) {
        // at() finds the entry because otherPulls() takes its names from this same map.
        const OptikonControl c = model.control(name, model.pulls().at(name).status == u"complete");
        shape.append(name + u'|' + QString::number(int(c.kind)) + u'|'
            + c.error.value_or(Outside()).wire()); // not shown: a rebuild key
    }
    shape.append(model.state().isBusy(QStringLiteral("serve")) ? QStringLiteral("busy") : QString());
    const QString signature = shape.join(u'\n');
    if (signature == m_shownRows)
        return;
    m_shownRows = signature;
    // Has to come before the deletion below, so that no label pointer outlives its row.
    m_elapsed.clear();
    for (QVBoxLayout *box : { m_rows, m_otherRows }) {
        // takeAt() hands the item over but leaves the widget alive under its parent, so both are
        // deleted here. Deleting at once also means row() cannot find an old row with the same
        // object name beside the new one.
        while (QLayoutItem *item = box->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    for (const AIOptikonModel &m : model.models())
        m_rows->addWidget(modelRow(m.name, m.task, m.description, m.sizeText(), m.downloaded));
    for (const QString &name : model.otherPulls())
        m_otherRows->addWidget(modelRow(
            Outside(name), Outside(), Outside(), std::nullopt, model.pulls().at(name).status == u"complete"));
}

void OptikonPane::tick()
{
    // Passing false for downloaded makes no difference here, because control() settles a running
    // download before it looks at that flag.
    for (auto it = m_elapsed.cbegin(); it != m_elapsed.cend(); ++it)
        it.value()->setText(m_model->control(it.key(), false).text);
}

// Sets everything from the model's present state without asking what changed, so any signal may
// lead here and a repeated call gives the same picture.
void OptikonPane::refresh()
{
    const OptikonPaneModel &model = *m_model;
    const bool healthy = model.healthy();
    m_serverIcons[0]->setVisible(healthy);
    m_serverIcons[1]->setVisible(!healthy && model.enabled());
    m_serverIcons[2]->setVisible(!healthy && !model.enabled());
    // The tool's texts wrap even where a name has no space, so none widens the pane.
    m_server->setText(model.serverText());
    // Picks a palette role rather than a colour: the text is greyed only when the server is not
    // healthy and the feature is turned off.
    m_server->setForegroundRole(
        healthy || model.enabled() ? QPalette::WindowText : QPalette::PlaceholderText);
    const auto version = model.version();
    // The text is replaced even when there is no version, so an earlier one does not linger in the
    // hidden row.
    m_version->setText(version.value_or(QString()));
    PaneStyle::setRowShown(m_version, version.has_value());
    const QString loaded = model.loadedModels();
    m_loaded->setText(loaded);
    PaneStyle::setRowShown(m_loaded, !loaded.isEmpty());
    m_serving->setText(model.servingText());
    m_serving->setForegroundRole(model.running() ? QPalette::WindowText : QPalette::PlaceholderText);
    const bool serveBusy = model.state().isBusy(QStringLiteral("serve"));
    m_stop->setVisible(model.running());
    m_stop->setEnabled(!serveBusy);
    // Also grey during the status read that follows a successful save, serve or stop, since that
    // read uses the same id.
    m_check->setEnabled(!model.state().isBusy(QStringLiteral("status")));
    m_spinner->setVisible(serveBusy);
    m_starting->setVisible(serveBusy);

    const auto problem = model.configProblem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_actions->setSaveDisabled(problem.has_value());

    if (const auto &error = model.modelsError()) {
        m_modelsMessage->setText(*error);
        // The tint stays in the label's palette under WindowText after the error is gone. The
        // other branch therefore switches to PlaceholderText instead of resetting the colour.
        optikonTint(m_modelsMessage, NamedColor::Orange);
        m_modelsMessage->setForegroundRole(QPalette::WindowText);
    } else {
        m_modelsMessage->setText(model.emptyText().value_or(QString()));
        m_modelsMessage->setForegroundRole(QPalette::PlaceholderText);
    }
    // Decided by the text just set, so it must follow both branches. With models listed and no
    // error the text is empty and the label disappears.
    m_modelsMessage->setVisible(!m_modelsMessage->text().isEmpty());
    m_modelsIcon->setVisible(model.modelsError().has_value());
    m_pullButton->setEnabled(model.canPullByName());
    rebuildRows();
}

} // namespace Pelorin

#include "moc_OptikonPane.cpp"
