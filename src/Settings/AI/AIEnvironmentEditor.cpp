/*
 * Builds the sheet for one environment and keeps it in step with its model, which holds the record
 * being edited. An edit travels from a widget's signal to a setter of the model; the model's
 * changed() then runs refresh(), which writes the state back into the widgets. Variable rows are
 * tied to the model's variables by id, and are made anew when the ids shown differ from the
 * model's. Confirming goes through the model's submit(), and the sheet closes when the model emits
 * closeRequested().
 */
#include "Settings/AI/AIEnvironmentEditor.h"

#include "Panes/PaneStyle.h"
#include "PelorinKit/PLFormat.h"
#include "Settings/AI/AIShared.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

// Text that hexRGB() cannot read falls back to the accent colour, so a stored colour of any
// spelling still gives something to paint.
QColor aiEnvironmentColor(const QString &text)
{
    if (const auto rgb = hexRGB(text))
        return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue));
    return Theme::color(NamedColor::Accent);
}

AIEnvironmentSwatch::AIEnvironmentSwatch(QString color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(std::move(color))
{
    // The parameter was moved into the member above, so the member is read from here on.
    setAccessibleName(m_color);
    setToolTip(OutsideText::toolTip(m_color));
    setFixedSize(16, 16);
    setPointer(this);
}

void AIEnvironmentSwatch::setRinged(bool ringed)
{
    // refresh() calls this for each swatch after every change of the model, so an unchanged ring
    // must not cost a repaint.
    if (ringed == m_ringed)
        return;
    m_ringed = ringed;
    update();
}

void AIEnvironmentSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(aiEnvironmentColor(m_color));
    painter.drawEllipse(QRectF(rect()));
    if (m_ringed) { // an inner ring in the text colour
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        // The pen is 2 wide and centred on its path, so insetting by 1 keeps the stroke inside the
        // widget: at 16 by 16 the path runs from 1 to 15 and the ring covers 0 to 2 at the left
        // edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

AIEnvironmentEditor::AIEnvironmentEditor(
    AIEnvironment env, bool isNew, AIEnvironmentEditorModel::Save save, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AIEnvironmentEditorModel(std::move(env), isNew, std::move(save), this))
    , m_name(new QLineEdit)
    , m_rows(new QVBoxLayout)
    , m_add(new QPushButton(tr("Add Variable")))
    , m_footer(PaneStyle::captionLabel(ShownText()))
    , m_error(PaneStyle::plainLabel(ShownText()))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_confirm(new QPushButton)
{
    aiSheetFrame(this, QSize(600, 520), isNew ? tr("New Environment") : tr("Edit Environment"), m_error,
        m_confirm, m_cancel);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("Staging"));
    // The record was moved into the model above, so the name is read back from there.
    setStoredText(m_name, m_model->env().name);
    auto *colors = new QHBoxLayout;
    colors->setContentsMargins(0, 0, 0, 0);
    colors->setSpacing(6);
    for (const QString &color : AIEnvironmentEditorModel::palette()) {
        auto *swatch = new AIEnvironmentSwatch(color);
        // The colour is captured by value, since the loop variable is gone by the time of a click.
        connect(swatch, &QAbstractButton::clicked, m_model, [this, color] { m_model->setColor(color); });
        m_swatches.append(swatch);
        colors->addWidget(swatch);
    }
    colors->addStretch();
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_add->setObjectName(QStringLiteral("addVariable"));
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setWordWrap(true);

    auto *variables = Column { m_rows, Row { m_add, Stretch() }, m_footer }.emerge();
    auto *form = new QWidget;
    PaneStyle::attachForm(form,
        Column { Group { ShownText(),
                     Form { ShownText::ours(tr("Name")), m_name, br, ShownText::ours(tr("Color")), colors } },
            Group { ShownText::ours(tr("Variables")), Column { variables } }, m_error });
    Column { spacing(0), form, Row { margins(16, 10, 16, 14), Stretch(), m_cancel, m_confirm } }.attachTo(
        this);

    AIEnvironmentEditorModel *model = m_model;
    // textEdited fires for the user's typing and not for text set by code, so filling the field
    // does not come back as an edit.
    connect(m_name, &QLineEdit::textEdited, model, &AIEnvironmentEditorModel::setName);
    connect(m_add, &QPushButton::clicked, model, &AIEnvironmentEditorModel::addVariable);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, model, &AIEnvironmentEditorModel::submit);
    connect(model, &AIEnvironmentEditorModel::changed, this, &AIEnvironmentEditor::refresh);
    connect(model, &AIEnvironmentEditorModel::closeRequested, this, &QDialog::accept);
    // The model emits nothing while it is constructed, so the first fill is done by hand: it makes
    // the rows, rings the chosen swatch and gives the confirm button its title.
    refresh();
}

// Makes one row and fills its key and value from the variable. This is the one place where their
// text is copied from the model into the fields; afterwards it flows from the fields to the model.
AIEnvironmentEditor::VariableRow AIEnvironmentEditor::makeRow(const AIEnvVariable &variable)
{
    VariableRow row;
    row.id = variable.id;
    row.row = new QWidget;
    row.row->setObjectName(QStringLiteral("variable"));
    row.key = new QLineEdit;
    setStoredText(row.key, variable.key);
    row.key->setObjectName(QStringLiteral("key"));
    row.key->setPlaceholderText(tr("KEY"));
    row.key->setAccessibleName(tr("Key"));
    row.key->setFont(PaneStyle::monospaced());
    row.key->setFixedWidth(150);
    row.value = new QLineEdit;
    setStoredText(row.value, variable.value);
    row.value->setObjectName(QStringLiteral("value"));
    row.value->setPlaceholderText(tr("Value"));
    row.value->setAccessibleName(tr("Value"));
    auto *secret = new QCheckBox(tr("Secret"));
    secret->setToolTip(tr("Hide the value on screen"));
    row.secret = secret;
    auto *remove = new QToolButton;
    remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    remove->setToolTip(tr("Remove"));
    remove->setAccessibleName(tr("Remove"));
    setPointer(remove);
    row.remove = remove;
    Row { spacing(8), row.key, row.value, row.secret, row.remove, margins(0) }.attachTo(row.row);

    AIEnvironmentEditorModel *model = m_model;
    // The handlers keep the id, not an index or a pointer into the list, because both go stale
    // when another row is removed. An id the model no longer has changes nothing there.
    const QUuid id = variable.id;
    connect(row.key, &QLineEdit::textEdited, model,
        [model, id](const QString &text) { model->setKey(id, text); });
    connect(row.value, &QLineEdit::textEdited, model,
        [model, id](const QString &text) { model->setValue(id, text); });
    // clicked, unlike toggled, does not fire for the setChecked() in refresh(), so showing the
    // state never calls the setter again.
    connect(secret, &QCheckBox::clicked, model, [model, id](bool on) { model->setSecret(id, on); });
    connect(remove, &QToolButton::clicked, model, [model, id] { model->removeVariable(id); });
    return row;
}

// Compares the ids shown with the model's, in order. Removing B from A, B, C leaves A, C against
// A, B, C, so the three rows go and two are made from the model, which already holds what was
// typed in them.
void AIEnvironmentEditor::rebuildRows()
{
    // Rows are rebuilt only when rows come or go, so typing keeps its field and cursor.
    QList<QUuid> ids;
    for (const AIEnvVariable &variable : m_model->env().variables)
        ids.append(variable.id);
    QList<QUuid> shown;
    for (const VariableRow &row : m_variables)
        shown.append(row.id);
    if (ids == shown)
        return;
    for (const VariableRow &row : m_variables)
        delete row.row;
    m_variables.clear();
    // Rows are appended in the model's order, so index i means the same variable in both lists;
    // refresh() relies on this.
    for (const AIEnvVariable &variable : m_model->env().variables) {
        m_variables.append(makeRow(variable));
        m_rows->addWidget(m_variables.last().row);
    }
}

void AIEnvironmentEditor::refresh()
{
    const AIEnvironmentEditorModel &model = *m_model;
    // Must come first: the loop below reads both lists by one index, which holds only once the
    // rows match the model.
    rebuildRows();
    for (qsizetype i = 0; i < m_variables.size(); ++i) {
        const AIEnvVariable &variable = model.env().variables.at(i);
        VariableRow &row = m_variables[i];
        row.secret->setChecked(variable.secret);
        // The echo mode changes what is drawn, not the field's text, so an edit of a masked value
        // still reaches the model in plain form.
        row.value->setEchoMode(variable.secret ? QLineEdit::Password : QLineEdit::Normal);
    }
    for (AIEnvironmentSwatch *swatch : m_swatches)
        swatch->setRinged(model.isChosen(swatch->color()));
    m_footer->setText(model.footer());
    QPalette footer = m_footer->palette();
    // Red is put in the WindowText role whether or not it is needed; the foreground role set below
    // decides between it and the placeholder colour.
    footer.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_footer->setPalette(footer);
    // Only a duplicate key turns the footer red. A key with characters that are not allowed
    // disables the confirm button while the footer keeps its hint, which names the allowed ones.
    m_footer->setForegroundRole(model.footerIsWarning() ? QPalette::WindowText : QPalette::PlaceholderText);
    m_error->setText(model.error().value_or(ShownText()));
    m_error->setVisible(model.error().has_value());
    m_confirm->setText(model.confirmTitle());
    m_confirm->setEnabled(model.canSave());
}

} // namespace Pelorin

#include "moc_AIEnvironmentEditor.cpp"
