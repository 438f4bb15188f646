/*
 * Builds a form from a ConnServiceSpec and leaves its state to a ConnServiceSheetModel. The
 * constructor makes one row per field; edits go to the model's setters under the field's key, and
 * the model's changed signal leads to update, which redraws pill, messages and buttons from the
 * model. The buttons call the model's startSave and startDisconnect. The model answers with
 * formStored once the settings are accepted and with finished when the sheet should close.
 */
#include "Settings/Connect/ConnServiceSheet.h"

#include "Panes/PaneStyle.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/PaneValue.h"
#include "Panes/SecretField.h"
#include "Settings/Connect/ConnStatusPill.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/Outside.h"
#include "Widgets/Layout.h"
#include "Widgets/StoredTextEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// Read-only binding: the setter is empty because the answer follows from the model's section and
// its cleared keys. The key is captured by value, so the binding does not depend on the caller's
// string.
PaneValue<bool> connServiceStored(ConnServiceSheetModel *model, QString key)
{
    return PaneValue<bool>([model, key] { return model->stored(key); }, [](const bool &) {},
        [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &ConnServiceSheetModel::changed, context, std::move(onChange));
        });
}

// Two-way binding to the typed text, not the stored value. Typing goes to setSecret, and the
// changed signal tells the field when clearSecret has emptied the text.
PaneValue<QString> connServiceSecret(ConnServiceSheetModel *model, QString key)
{
    return PaneValue<QString>([model, key] { return model->secret(key); },
        [model, key](const QString &value) { model->setSecret(key, value); },
        [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &ConnServiceSheetModel::changed, context, std::move(onChange));
        });
}

} // namespace

// m_model has to stay declared before m_pill, since members are initialised in declaration order
// and the pill reads its texts from the model's spec. The model is held by a shared_ptr because
// its save and disconnect tasks lock a reference of their own.
ConnServiceSheet::ConnServiceSheet(AppModel &app, ConnServiceSpec spec, JSONValue section,
    ConnServiceSheetModel::Reload reload, QWidget *parent)
    : EditSheet(parent)
    , m_model(std::make_shared<ConnServiceSheetModel>(
          app, std::move(spec), std::move(section), std::move(reload)))
    , m_pill(new ConnStatusPill(false, m_model->spec().onText(), m_model->spec().offText()))
    , m_problems(new QLabel)
    , m_error(new QLabel)
    , m_test(new PaneTestResultLabel)
    , m_disconnect(new QPushButton(tr("Disconnect…")))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_save(new QPushButton(tr("Save")))
{
    ConnServiceSheetModel *model = m_model.get();
    // The spec parameter was moved into the model, so from here on the model's copy is the one to
    // read.
    const ConnServiceSpec &entry = model->spec();
    setWindowTitle(entry.title);
    setFixedWidth(540);

    auto *form = new QFormLayout;
    for (const ConnFieldSpec &field : entry.fields) {
        switch (field.kind) {
        case ConnFieldSpec::Kind::Text:
        case ConnFieldSpec::Kind::Multiline: {
            // The service's settings as stored: one too long to edit shows its start, read-only.
            auto *edit = new QLineEdit;
            setStoredText(edit, Outside(model->text(field.key)));
            edit->setObjectName(field.key);
            edit->setPlaceholderText(field.prompt);
            connect(edit, &QLineEdit::textEdited, this,
                [model, key = field.key](const QString &text) { model->setText(key, text); });
            form->addRow(field.label, edit);
            break;
        }
        case ConnFieldSpec::Kind::Secret: {
            // Just an optional secret gets a handler for clearing. A required one passes an empty
            // function; it is replaced by typing a new value, or emptied through Disconnect where
            // that is offered.
            std::function<void()> onClear;
            if (!field.required)
                onClear = [model, key = field.key] { model->clearSecret(key); };
            auto *secret = new SecretField(ShownText::ours(field.label), std::nullopt,
                connServiceStored(model, field.key), connServiceSecret(model, field.key), onClear);
            secret->setObjectName(field.key);
            form->addRow(secret);
            break;
        }
        case ConnFieldSpec::Kind::Toggle: {
            auto *toggle = new QCheckBox(field.label);
            toggle->setObjectName(field.key);
            toggle->setChecked(model->toggle(field.key));
            connect(toggle, &QCheckBox::toggled, this,
                [model, key = field.key](bool on) { model->setToggle(key, on); });
            form->addRow(toggle);
            break;
        }
        }
    }

    auto *header = new QWidget;
    Row { PaneStyle::symbolLabel(entry.symbol, NamedColor::Secondary),
        PaneStyle::plainLabel(ShownText::ours(entry.title)), Stretch(), m_pill, margins(0) }
        .attachTo(header);
    auto *fields = new QWidget;
    fields->setLayout(form);
    auto *help = PaneStyle::captionLabel(ShownText::ours(entry.help.value_or(QString())));
    help->setWordWrap(true);
    help->setVisible(entry.help.has_value());

    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setWordWrap(true);
    sysTinted(m_problems, NamedColor::Red);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sysTinted(m_error, NamedColor::Red);
    PaneStyle::limitLines(m_error, 3);

    m_disconnect->setObjectName(QStringLiteral("disconnect"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    m_cancel->setAutoDefault(false);
    auto *buttons = new QWidget;
    Row row { m_disconnect, Stretch(), m_cancel, margins(0) };
    // Without a test path the button is never made and m_saveAndTest stays null, which is why
    // later uses check it first. The doubled && shows as one ampersand; a single one would mark a
    // shortcut key.
    if (entry.testPath) {
        m_saveAndTest = new QPushButton(tr("Save && Test"));
        m_saveAndTest->setObjectName(QStringLiteral("saveAndTest"));
        m_saveAndTest->setAutoDefault(false);
        row.layout()->addWidget(m_saveAndTest);
    }
    row.layout()->addWidget(m_save);
    row.attachTo(buttons);

    // The error and the test result each take the sheet's width on lines of their own.
    Column { header, fields, help, m_problems, m_error, m_test, buttons, spacing(12), margins(20) }.attachTo(
        this);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [model] { model->startSave(false); });
    if (m_saveAndTest)
        connect(m_saveAndTest, &QPushButton::clicked, this, [model] { model->startSave(true); });
    connect(m_disconnect, &QPushButton::clicked, this, &ConnServiceSheet::confirmDisconnect);
    connect(model, &ConnServiceSheetModel::changed, this, &ConnServiceSheet::update);
    connect(model, &ConnServiceSheetModel::finished, this, &QDialog::accept);
    connect(model, &ConnServiceSheetModel::formStored, this, [this] { markClean(); });
    update();
}

// Hides QWidget::update, so inside this class the name means this refresh and not a repaint
// request.
void ConnServiceSheet::update()
{
    const ConnServiceSheetModel &model = *m_model;
    m_pill->setOn(model.connected());
    const QStringList problems = model.problems();
    m_problems->setText(problems.join(u'\n'));
    m_problems->setVisible(!problems.isEmpty());
    m_error->setText(model.error().value_or(ShownText()));
    m_error->setVisible(model.error().has_value());
    m_test->setResult(model.test());
    m_disconnect->setVisible(model.offersDisconnect());
    m_disconnect->setEnabled(!model.busy());
    const bool enabled = problems.isEmpty() && !model.busy();
    m_save->setEnabled(enabled);
    if (m_saveAndTest)
        m_saveAndTest->setEnabled(enabled);
    // After Save & Test has its result, the model stays busy while it reloads: the text is back to
    // Save, but the button remains disabled until the reload ends.
    m_save->setText(model.busy() && !model.test() ? tr("Saving…") : tr("Save"));
    // The sheet grows (and shrinks) with what it shows, rather than squeezing its rows.
    if (isVisible()) {
        // The layout has to take in the changed texts and visibility first; adjustSize would
        // otherwise work from the old size hint.
        layout()->activate();
        adjustSize();
    }
}

void ConnServiceSheet::confirmDisconnect()
{
    QMessageBox box(QMessageBox::Warning, tr("Disconnect %1?").arg(m_model->spec().title),
        tr("Stored credentials are deleted from this computer."), QMessageBox::Cancel, this);
    QPushButton *disconnect = box.addButton(tr("Disconnect"), QMessageBox::DestructiveRole);
    box.exec();
    // Compares the button itself, since exec returns no StandardButton value for one added with
    // its own text. Cancel and Escape both end here without doing anything.
    if (box.clickedButton() == disconnect)
        m_model->startDisconnect();
}

} // namespace Pelorin

#include "moc_ConnServiceSheet.cpp"
