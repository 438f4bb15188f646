/*
 * Builds the sheet for a new OAuth app and ties it to a model it creates. Typing in a plain field
 * runs edited(), which writes the form to the model; the secret field writes to the model through
 * its own binding. The model's changed() then runs update(), which redraws the messages and the
 * Add button, and its finished() accepts the sheet.
 */
#include "Settings/Connect/ConnOAuthAppSheet.h"

#include "Panes/PaneStyle.h"
#include "Panes/PaneValue.h"
#include "Panes/SecretField.h"
#include "Settings/System/SysWidgets.h"
#include "Widgets/Layout.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

ConnOAuthAppSheet::ConnOAuthAppSheet(AppModel &app, ConnOAuthAppModel::Reload reload, QWidget *parent)
    : EditSheet(parent)
    , m_model(std::make_shared<ConnOAuthAppModel>(app, std::move(reload)))
    , m_name(new QLineEdit)
    , m_clientId(new QLineEdit)
    , m_tokenUrl(new QLineEdit)
    , m_urlProblem(PaneStyle::captionLabel(ShownText()))
    , m_scopes(new QLineEdit)
    , m_description(new QLineEdit)
    , m_error(new QLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_add(new QPushButton(tr("Add")))
{
    setWindowTitle(tr("New OAuth app"));
    setFixedWidth(500);
    // The lambdas below capture this raw pointer, so they do not become further owners of the
    // shared model.
    ConnOAuthAppModel *model = m_model.get();
    m_name->setObjectName(QStringLiteral("name"));
    m_clientId->setObjectName(QStringLiteral("clientId"));
    m_tokenUrl->setObjectName(QStringLiteral("tokenUrl"));
    m_tokenUrl->setPlaceholderText(QStringLiteral("https://auth.example.com/oauth/token"));
    m_scopes->setObjectName(QStringLiteral("scopes"));
    m_scopes->setPlaceholderText(tr("read, write"));
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(tr("Optional"));
    // The first binding is a constant false that ignores writes. The second reads and writes the
    // client secret in the model's form, so no other code here has to collect it.
    m_secretField = new SecretField(ShownText::ours(tr("Client secret")), std::nullopt,
        PaneValue<bool>([] { return false; }, [](const bool &) {},
            [model](QObject *context, std::function<void()> onChange) {
                return QObject::connect(model, &ConnOAuthAppModel::changed, context, std::move(onChange));
            }),
        PaneValue<QString>([model] { return model->form().clientSecret; },
            [model](const QString &value) {
                // Changes a copy of the whole form, so the other fields keep their values when the
                // secret is edited.
                auto form = model->form();
                form.clientSecret = value;
                model->setForm(form);
            },
            [model](QObject *context, std::function<void()> onChange) {
                return QObject::connect(model, &ConnOAuthAppModel::changed, context, std::move(onChange));
            }));
    m_secretField->setObjectName(QStringLiteral("clientSecret"));
    sysTinted(m_urlProblem, NamedColor::Red);
    m_urlProblem->setObjectName(QStringLiteral("urlProblem"));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sysTinted(m_error, NamedColor::Red);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    m_cancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Client ID"), m_clientId);
    form->addRow(m_secretField);
    form->addRow(tr("Token URL"), m_tokenUrl);
    form->addRow(QString(), m_urlProblem);
    form->addRow(tr("Scopes"), m_scopes);
    form->addRow(tr("Description"), m_description);
    auto *fields = new QWidget;
    fields->setLayout(form);
    Column { PaneStyle::plainLabel(ShownText::ours(tr("New OAuth app"))), fields, m_error,
        Row { Stretch(), m_cancel, m_add }, spacing(12), margins(20) }
        .attachTo(this);

    // textEdited fires for typing but not for setText(), so filling a field from code would not
    // reach the model.
    for (QLineEdit *edit : { m_name, m_clientId, m_tokenUrl, m_scopes, m_description })
        connect(edit, &QLineEdit::textEdited, this, &ConnOAuthAppSheet::edited);
    // Cancel stays enabled during a save; it closes the sheet and does not stop the request.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [model] { model->startSave(); });
    connect(model, &ConnOAuthAppModel::changed, this, &ConnOAuthAppSheet::update);
    connect(model, &ConnOAuthAppModel::finished, this, &QDialog::accept);
    // The model has not emitted anything yet, so this call hides the empty messages and disables
    // Add.
    update();
}

void ConnOAuthAppSheet::edited()
{
    // Starts from the model's current form because the client secret is not read from a widget
    // here; a fresh Form would erase it.
    auto form = m_model->form();
    form.name = m_name->text();
    form.clientId = m_clientId->text();
    form.tokenUrl = m_tokenUrl->text();
    form.scopes = m_scopes->text();
    form.description = m_description->text();
    m_model->setForm(form);
}

// Hides QWidget's repaint overloads of the same name within this class, so a plain update() call
// here refreshes the contents from the model.
void ConnOAuthAppSheet::update()
{
    const ConnOAuthAppModel &model = *m_model;
    const auto problem = ConnOAuthAppModel::urlProblem(model.form().tokenUrl);
    m_urlProblem->setText(problem.value_or(QString()));
    m_urlProblem->setVisible(problem.has_value());
    m_error->setText(model.error().value_or(ShownText()));
    m_error->setVisible(model.error().has_value());
    m_add->setEnabled(model.canSave() && !model.busy());
    m_add->setText(model.busy() ? tr("Adding…") : tr("Add"));
}

} // namespace Pelorin

#include "moc_ConnOAuthAppSheet.cpp"
