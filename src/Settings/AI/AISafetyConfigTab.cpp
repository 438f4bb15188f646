/*
 * Shows one section of the AI safety settings as a form and keeps it in step with its model. The
 * constructor builds the controls of the chosen section, puts them with the save actions behind a
 * RunnerPane that runs the load, and fills them once. From then on an edit goes to a model setter,
 * whose changed() runs refresh(), and refresh() writes the model's values back to the controls.
 * The other section's controls stay null or its lists empty, which refresh() relies on.
 */
#include "Settings/AI/AISafetyConfigTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "PelorinKit/Fmt.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Shared/Outside.h"
#include "Widgets/Layout.h"
#include "Widgets/StoredTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace Pelorin {

using namespace Layouting;

namespace {

// The slider moves in steps of 0.05.
constexpr int aiSafetySliderSteps = 20;

QLabel *aiSafetyFooter(const ShownText &text)
{
    QLabel *label = PaneStyle::captionLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

AISafetyConfigTab::AISafetyConfigTab(AppModel &app, AISafetyConfigModel::Part section, QWidget *parent)
    : QWidget(parent)
    , m_model(new AISafetyConfigModel(app, section, this))
{
    AISafetyConfigModel *model = m_model;
    m_actions = PaneActions::forState(model->state(), [model] { model->save(); });
    QWidget *form = section == AISafetyConfigModel::Part::Confidence ? confidenceForm() : piiForm();
    auto *content = new QWidget;
    PaneStyle::attachForm(content, Column { form, m_actions });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(model, &AISafetyConfigModel::changed, this, &AISafetyConfigTab::refresh);
    // changed() reports later edits and loads, so the first fill is called by hand, after the form
    // and m_actions exist.
    refresh();
}

QWidget *AISafetyConfigTab::confidenceForm()
{
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("threshold"));
    m_slider->setRange(0, aiSafetySliderSteps);
    m_slider->setPageStep(1);
    m_percent = PaneStyle::plainLabel(ShownText());
    m_percent->setFixedWidth(44);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PaneStyle::useTabularDigits(m_percent);
    m_validation = new QCheckBox(tr("Validate AI output against a JSON schema"));
    m_schema = new QPlainTextEdit;
    m_schema->setObjectName(QStringLiteral("schema"));
    m_schema->setFont(PaneStyle::monospaced());
    m_schema->setMinimumHeight(140);
    m_schema->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum); // the save row stays close
    m_schemaError = AISafetyStyle::tintedLabel(ShownText(), NamedColor::Red);
    m_schemaError->setObjectName(QStringLiteral("schemaError"));

    // Position 14 of 20 stores 0.7; moving the handle replaces a finer loaded value with a whole
    // step.
    connect(m_slider, &QSlider::valueChanged, m_model,
        [model = m_model](int value) { model->setThreshold(double(value) / aiSafetySliderSteps); });
    // clicked() comes from the user and not from setChecked(), so refresh() can set the box
    // without writing back to the model.
    connect(m_validation, &QCheckBox::clicked, m_model, &AISafetyConfigModel::setValidationEnabled);
    connect(m_schema, &QPlainTextEdit::textChanged, this, [this] {
        if (m_schema->isReadOnly()) // a schema too long to edit here stays as stored
            return;
        // m_schemaShown must be set before the model is told: setSchemaText() emits changed() at
        // once, and refresh() would otherwise find a difference and reload the editor under the
        // user's typing.
        m_schemaShown = storedTextOf(m_schema);
        m_model->setSchemaText(m_schemaShown);
    });

    return Column {
        Group { ShownText::ours(tr("Confidence threshold")),
            Column { Form { ShownText::ours(tr("Minimum confidence")), Row { m_slider, m_percent } },
                aiSafetyFooter(ShownText::ours(
                    tr("AI results below this confidence are held in the Review Queue instead of "
                       "being acted on."))) } },
        Group { ShownText::ours(tr("Output validation")), Column { m_validation, m_schema, m_schemaError } },
    }
        .emerge();
}

QWidget *AISafetyConfigTab::piiForm()
{
    auto *rows = new QWidget;
    Form form {};
    for (const auto &[key, label] : AISafetyConfigModel::categories()) {
        auto *menu = new QComboBox;
        menu->setObjectName(key);
        for (const auto &[action, actionLabel] : AISafetyConfigModel::actions())
            menu->addItem(actionLabel, action);
        menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto *toggle = new QCheckBox;
        toggle->setAccessibleName(label);
        // Both lists grow in categories() order, and refresh() pairs row i with category i, so a
        // row must not be skipped or reordered.
        m_menus.append(menu);
        m_switches.append(toggle);
        // Either control writes the whole pair: its new value with the other as it was.
        connect(menu, &QComboBox::activated, m_model, [model = m_model, menu, key](int index) {
            // activated() fires for a user's pick and not for setCurrentIndex(), so refresh() can
            // set the menu without ending up here.
            AIPIIChoice choice = model->choice(key);
            choice.action = menu->itemData(index).toString();
            model->setChoice(key, choice);
        });
        connect(toggle, &QCheckBox::clicked, m_model, [model = m_model, key](bool on) {
            AIPIIChoice choice = model->choice(key);
            choice.enabled = on;
            model->setChoice(key, choice);
        });
        auto *cells = Row { Stretch(), menu, toggle }.emerge();
        static_cast<QFormLayout *>(form.layout())
            ->addRow(PaneStyle::plainLabel(ShownText::ours(label)), cells);
    }
    form.attachTo(rows);
    return Column {
        Group { ShownText::ours(tr("Detect and protect")),
            Column { rows,
                aiSafetyFooter(ShownText::ours(tr(
                    "Applied to screenshots, logs and AI prompts before anything leaves the runner."))) } }
    }.emerge();
}

void AISafetyConfigTab::refresh()
{
    const AISafetyConfigModel &model = *m_model;
    // Null on the personal-data tab, where none of the controls in this block were built.
    if (m_slider) {
        {
            // Without the block, setValue() would write the handle's position back: a loaded 0.72
            // is 14.4 steps, shown as 14, and would turn into 0.7.
            const QSignalBlocker block(m_slider);
            const double steps = std::clamp(model.threshold(), 0.0, 1.0) * aiSafetySliderSteps;
            m_slider->setValue(int(std::lround(steps)));
        }
        // The label takes the model's own value rather than the handle's, so it is not tied to
        // steps of 0.05.
        m_percent->setText(Fmt::percent(model.threshold()));
        m_validation->setChecked(model.validationEnabled());
        m_schema->setVisible(model.validationEnabled());
        // The text is replaced only when it differs from what the editor last held, so a refresh
        // caused by another control leaves the cursor and undo history alone.
        if (model.schemaText() != m_schemaShown) {
            const QSignalBlocker block(m_schema);
            m_schemaShown = model.schemaText();
            setStoredText(m_schema, Outside(m_schemaShown));
        }
        const auto error = model.schemaError();
        m_schemaError->setText(error.value_or(QString()));
        m_schemaError->setVisible(model.validationEnabled() && error.has_value());
    }
    const auto &categories = AISafetyConfigModel::categories();
    for (int i = 0; i < m_menus.size(); ++i) {
        const AIPIIChoice choice = model.choice(categories.at(i).first);
        QComboBox *menu = m_menus.at(i);
        // findData() gives -1 for such an action, which clears the menu while the model keeps the
        // action and saves it unchanged.
        menu->setCurrentIndex(menu->findData(choice.action)); // an unknown action marks none
        menu->setEnabled(choice.enabled);
        m_switches.at(i)->setChecked(choice.enabled);
    }
    m_actions->setSaveDisabled(model.saveBlocked());
}

} // namespace Pelorin

#include "moc_AISafetyConfigTab.cpp"
