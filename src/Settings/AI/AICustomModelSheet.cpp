/*
 * Lays out the model registration sheet over a model that holds provider, model id, nickname and
 * notes. Fields write to that model as they change, the picker reads and writes it through value
 * bindings, and changed() runs refresh() for the error and the Register button. Register calls
 * submit(); the dialog is accepted when the model emits closeRequested().
 */
#include "Settings/AI/AICustomModelSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/AI/AIModelPicker.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

AICustomModelSheet::AICustomModelSheet(AICustomModelSheetModel::Save save, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AICustomModelSheetModel(std::move(save), this))
    , m_nickname(new QLineEdit)
    , m_picker(nullptr)
    , m_notes(new QPlainTextEdit)
    , m_error(PaneStyle::plainLabel(ShownText()))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_register(new QPushButton(tr("Register")))
{
    AICustomModelSheetModel *model = m_model;
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(480, 340);
    setWindowTitle(tr("Register Model"));
    // Lets the picker follow the model without knowing its type. The connection is bound to the
    // context object passed in, so it ends when that object is destroyed.
    const auto observe = [model](QObject *context, std::function<void()> onChange) {
        return QObject::connect(model, &AICustomModelSheetModel::changed, context, std::move(onChange));
    };
    // Created here and not in the initializer list, because its bindings need the observe helper
    // above. They capture the model pointer, which stays valid as long as the sheet.
    m_picker = new AIModelPicker(tr("Model"),
        PaneValue<QString>([model] { return model->provider(); },
            [model](const QString &id) { model->setProvider(id); }, observe),
        PaneValue<QString>([model] { return model->modelId(); },
            [model](const QString &id) { model->setModelId(id); }, observe));
    m_nickname->setObjectName(QStringLiteral("nickname"));
    m_nickname->setPlaceholderText(tr("Support-ticket classifier"));
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(tr("Optional"));
    // Sizes the notes by the font, from two to four lines plus 12 pixels: a line spacing of 16
    // gives heights from 44 to 76.
    const int line = m_notes->fontMetrics().lineSpacing();
    m_notes->setMinimumHeight(2 * line + 12);
    m_notes->setMaximumHeight(4 * line + 12);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_error->setPalette(red);
    m_register->setDefault(true);
    m_cancel->setAutoDefault(false);

    Form top { aiRowLabel(ShownText::ours(tr("Nickname"))), m_nickname };
    // The cast depends on Form laying out in a QFormLayout. Both forms get the same spacing so
    // their fields start at a like distance from the labels.
    static_cast<QFormLayout *>(top.layout())->setHorizontalSpacing(12);
    Form notes { aiRowLabel(ShownText::ours(tr("Notes"))), m_notes };
    static_cast<QFormLayout *>(notes.layout())->setHorizontalSpacing(12);
    Column {
        margins(16), spacing(8), top, m_picker, notes, m_error, Stretch(),
        Row { Stretch(), m_cancel, m_register }
    }.attachTo(this);

    connect(m_nickname, &QLineEdit::textEdited, model, &AICustomModelSheetModel::setNickname);
    // textChanged() carries no text, so the lambda reads the whole field again at each edit.
    connect(
        m_notes, &QPlainTextEdit::textChanged, this, [this] { m_model->setNotes(m_notes->toPlainText()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_register, &QPushButton::clicked, model, &AICustomModelSheetModel::submit);
    connect(model, &AICustomModelSheetModel::changed, this, &AICustomModelSheet::refresh);
    connect(model, &AICustomModelSheetModel::closeRequested, this, &QDialog::accept);
    refresh();
}

void AICustomModelSheet::refresh()
{
    m_error->setText(m_model->error().value_or(ShownText()));
    // Hidden rather than left blank, so without an error the label takes no room in the fixed-size
    // sheet.
    m_error->setVisible(m_model->error().has_value());
    m_register->setEnabled(m_model->canRegister());
}

} // namespace Pelorin

#include "moc_AICustomModelSheet.cpp"
