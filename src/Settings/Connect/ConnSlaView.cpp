/*
 * Lays out the form for workflow targets, anomaly detection and workflow labels, with ConnSlaModel
 * holding the values behind it. Edits travel from widget signals into the model's setters, and the
 * model's changed signal leads back to refresh(), which reads the model again and rebuilds the
 * target and label rows. The constructor makes the fixed widgets once and calls refresh() at its
 * end, so the form matches the model before any signal arrives. Loading runs through the
 * RunnerPane around the form, saving through the PaneActions at its foot.
 */
#include "Settings/Connect/ConnSlaView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnSlaModel.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

// The model's words in the order of the Low, Medium, High segments: the index is the link in both
// directions, so index 2 is sent as "high" and "high" selects segment 2. Reorder both lists
// together.
const QStringList connSlaSensitivities { u"low"_s, u"medium"_s, u"high"_s };

QDoubleSpinBox *connSlaPercentField()
{
    auto *field = new QDoubleSpinBox;
    field->setAccessibleName(QObject::tr("Target"));
    // Two decimals also round what is set: a stored 99.987 shows, and reads back, as 99.99.
    field->setDecimals(2);
    field->setRange(-1000, 1000); // out-of-range input is clamped by the model, not refused
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setFixedWidth(60);
    return field;
}

} // namespace

ConnSlaView::ConnSlaView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new ConnSlaModel(app, this))
    , m_targetRows(new QVBoxLayout)
    , m_labelRows(new QVBoxLayout)
    , m_noTargets(new EmptyLine(ShownText::ours(tr("No SLA targets."))))
    , m_noWorkflows(new EmptyLine(ShownText::ours(tr("No workflows have run yet."))))
    , m_picker(new QComboBox)
    , m_newTarget(connSlaPercentField())
    , m_add(new QPushButton(tr("Add")))
    , m_anomaly(new QCheckBox(tr("Flag unusual run duration or error rate")))
    , m_sensitivity(new SegmentedControl)
{
    ConnSlaModel *model = m_model;
    m_targetRows->setContentsMargins(0, 0, 0, 0);
    m_labelRows->setContentsMargins(0, 0, 0, 0);
    m_picker->setAccessibleName(tr("Add target"));
    // Sized by a few characters, not by the longest workflow name.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(20);
    m_sensitivity->setOptions({ tr("Low"), tr("Medium"), tr("High") });
    m_sensitivity->setCursor(Qt::PointingHandCursor);
    // Made into one widget so that refresh() can hide the picker, field and button together.
    m_addRow = Row {
        m_picker, m_newTarget, PaneStyle::secondaryLabel(ShownText::ours(u"%"_s)), m_add, Stretch {}
    }.emerge();
    m_actions = PaneActions::forState(model->state(), [model] { model->save(); });

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("SLA targets")),
                     Column { m_noTargets, m_targetRows, m_addRow,
                         PaneStyle::captionLabel(
                             ShownText::ours(tr("Target success rate per workflow, measured over the last 30 "
                                                "days. Workflows appear here once they've run in the last 90 "
                                                "days."))) } },
            Group { ShownText::ours(tr("Anomaly detection")),
                Form { m_anomaly, br, ShownText::ours(tr("Sensitivity")), m_sensitivity } },
            Group { ShownText::ours(tr("Workflow labels")),
                Column { m_noWorkflows, m_labelRows,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Comma-separated labels for grouping and filtering."))) } },
            m_actions });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // activated comes from the user's choice and not from code, so refilling the picker in
    // refresh() doesn't write back to the model.
    connect(m_picker, &QComboBox::activated, model,
        [this, model](int index) { model->setNewWorkflow(m_picker->itemData(index).toString()); });
    // The value is read back after it is set, so the field shows what the model kept rather than
    // what was typed.
    connect(m_newTarget, &QDoubleSpinBox::editingFinished, model, [this, model] {
        model->setNewTarget(m_newTarget->value());
        m_newTarget->setValue(model->newTarget());
    });
    // A click needn't take the focus from the field, in which case editingFinished hasn't fired
    // yet; the typed value is therefore handed over before add() uses it.
    connect(m_add, &QPushButton::clicked, model, [this, model] {
        model->setNewTarget(m_newTarget->value());
        model->add();
    });
    connect(m_anomaly, &QCheckBox::toggled, model, &ConnSlaModel::setAnomalyOn);
    connect(m_sensitivity, &ChoiceButtons::activated, model,
        [model](int index) { model->setSensitivity(connSlaSensitivities.value(index)); });
    connect(model, &ConnSlaModel::changed, this, &ConnSlaView::refresh);
    // refresh() leaves this field alone, so it gets its first value here.
    m_newTarget->setValue(model->newTarget());
    refresh();
}

// Brings the form in line with the model by discarding the built rows and making new ones, while
// the fixed widgets are updated in place. A row's widgets therefore live no longer than until the
// next changed signal, and nothing outside should hold on to them.
void ConnSlaView::refresh()
{
    ConnSlaModel *model = m_model;
    // A row's own field may be the one reporting the edit: let its signal finish first.
    for (QWidget *row : std::as_const(m_built)) {
        // deleteLater() acts only once control is back in the event loop; without hiding, the old
        // rows would stay visible beside the new ones until then.
        row->hide();
        row->deleteLater();
    }
    // Holds the target and label rows alike. Emptied at once, so that the next refresh doesn't
    // reach rows that are already deleted.
    m_built.clear();

    const auto &targets = model->targets();
    m_noTargets->setVisible(targets.isEmpty());
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        // A copy, because the row's handlers run long after this iteration is over.
        const QString id = it.key();
        auto *label = new ElidedLabel(model->name(id).shown());
        QWidget *status = nullptr;
        // A target without a verdict keeps a null status and gets the single-line row below.
        if (const auto s = model->status(id)) {
            auto *line = PaneStyle::captionLabel(s->text);
            line->setWordWrap(false); // one short line beside the stretch, not a narrow column
            line->setStyleSheet(s->met ? u"color: #248a3d;"_s : u"color: #d70015;"_s);
            status = line;
        }
        auto *field = connSlaPercentField();
        field->setAlignment(Qt::AlignRight);
        field->setValue(it.value());
        // Capturing the field is sound because it is also the sender: the connection ends when the
        // field is destroyed.
        connect(field, &QDoubleSpinBox::editingFinished, model,
            [model, field, id] { model->setTarget(id, field->value()); });
        auto *remove = new QPushButton(Icons::get(u"minus.circle"_s), QString());
        remove->setFlat(true);
        remove->setToolTip(tr("Remove target"));
        remove->setCursor(Qt::PointingHandCursor);
        // If removing the target makes the model emit changed, refresh() discards this very row
        // during the click; the deferred deletion keeps the button alive until its signal has
        // returned.
        connect(remove, &QPushButton::clicked, model, [model, id] { model->removeTarget(id); });
        QWidget *row = status
            ? Row { Column { label, status }, Stretch {}, field,
                  PaneStyle::secondaryLabel(ShownText::ours(u"%"_s)), remove }
                  .emerge()
            : Row { label, Stretch {}, field, PaneStyle::secondaryLabel(ShownText::ours(u"%"_s)), remove }
                  .emerge();
        m_targetRows->addWidget(row);
        m_built.append(row);
    }

    const QList<ConnSlaModel::Workflow> candidates = model->candidates();
    // With no workflow left to offer, the whole add row goes, not just the picker.
    m_addRow->setVisible(!candidates.isEmpty());
    m_picker->clear();
    // The prompt carries an empty id, so choosing it again hands the model an empty workflow id.
    m_picker->addItem(tr("Choose a workflow…"), QString());
    for (const auto &w : candidates)
        m_picker->addItem(w.name.shown(), w.id);
    // Restores the model's choice after the refill. findData() gives -1 for an id no longer on
    // offer, and qMax(0, -1) then falls back to the prompt at index 0.
    m_picker->setCurrentIndex(qMax(0, m_picker->findData(model->newWorkflow())));
    m_add->setEnabled(model->canAdd());

    {
        // setChecked() emits toggled when the state changes, which would call setAnomalyOn() from
        // within a refresh.
        const QSignalBlocker block(m_anomaly);
        m_anomaly->setChecked(model->anomalyOn());
    }
    m_sensitivity->setCurrentIndex(int(connSlaSensitivities.indexOf(model->sensitivity())));
    m_sensitivity->setEnabled(model->anomalyOn());

    // Shown only once the workflows have been read, so an unread list isn't passed off as an empty
    // one.
    m_noWorkflows->setVisible(model->workflowsRead() && model->workflows().isEmpty());
    for (const auto &w : model->workflows()) {
        // The labels as the runner keeps them: one longer than the field holds shows its start,
        // read-only, and Save sends it as it came.
        auto *field = new QLineEdit;
        setStoredText(field, Outside(model->labels().value(w.id)));
        field->setPlaceholderText(u"e.g. critical, nightly"_s);
        // textEdited reports typing and not text set by code, so filling the field above doesn't
        // count as an edit of the label.
        connect(field, &QLineEdit::textEdited, model,
            [model, id = w.id](const QString &text) { model->setLabel(id, text); });
        QWidget *row = Row { new ElidedLabel(w.name.shown()), field }.emerge();
        m_labelRows->addWidget(row);
        m_built.append(row);
    }
}

} // namespace Pelorin

#include "moc_ConnSlaView.cpp"
