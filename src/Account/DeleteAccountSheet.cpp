/*
 * Builds the account-deletion dialog and runs one attempt at a time through the callback given to
 * the constructor. Edits to the password or the tick go to update(), which derives the button and
 * spinner from the inputs and m_busy. A click or Return goes to submit(), which raises m_busy and
 * starts attempt() as a detached coroutine. That awaits the callback, lowers the flag, then shows
 * the returned text or accepts the dialog.
 */
#include "Account/DeleteAccountSheet.h"

#include "Panes/PaneStyle.h"
#include "Shared/TaskRunner.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

DeleteAccountSheet::DeleteAccountSheet(Delete remove, QWidget *parent)
    : QDialog(parent)
    , m_remove(std::move(remove))
    , m_password(new QLineEdit)
    , m_acknowledged(new QCheckBox(tr("I understand this deletes my account")))
    , m_error(new QLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_delete(new QPushButton(tr("Delete Account")))
    , m_spinner(new BusyIndicator(14))
{
    markNotAnEdit(this); // a question: its password answers it, Cancel is the answer no
    setWindowTitle(tr("Delete Account"));
    auto *title = new QLabel(tr("Delete your local account?"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette red = title->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    title->setPalette(red);
    auto *explanation = PaneStyle::secondaryLabel(
        ShownText::ours(tr("You'll be signed out and asked to create a new account. This can't be undone.")));
    explanation->setWordWrap(true);
    explanation->setMinimumWidth(420 - 2 * 24); // wrapped to the sheet's width, so its height follows

    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("Password"));
    m_password->setAccessibleName(tr("Password"));
    m_error->setPalette(red);
    m_error->setWordWrap(true);
    m_error->setMinimumWidth(420 - 2 * 24);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    // Return in the field submits; neither button takes it.
    m_cancel->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    m_spinner->hide();

    connect(m_password, &QLineEdit::textChanged, this, &DeleteAccountSheet::update);
    connect(m_password, &QLineEdit::returnPressed, this, &DeleteAccountSheet::submit);
    connect(m_acknowledged, &QCheckBox::toggled, this, &DeleteAccountSheet::update);
    connect(m_delete, &QPushButton::clicked, this, &DeleteAccountSheet::submit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    Column { Row {
                 PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Red, 18),
                 title, Stretch(), spacing(8) },
        explanation, m_password, m_acknowledged, m_error, Row { Stretch(), m_cancel, m_spinner, m_delete },
        spacing(14), margins(24) }
        .attachTo(this);
    // The sheet grows with its texts (an error line, a long message) instead of squeezing them.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    update();
}

// Hides QWidget::update(): called on this type, the name sets control state. It has to be called
// by hand after m_busy changes, since the flag emits no signal.
void DeleteAccountSheet::update()
{
    m_delete->setEnabled(!m_password->text().isEmpty() && m_acknowledged->isChecked() && !m_busy);
    m_spinner->setVisible(m_busy);
}

void DeleteAccountSheet::submit()
{
    // Return in the field gets here even while the button is disabled, so the conditions of
    // update() are tested again.
    if (m_password->text().isEmpty() || !m_acknowledged->isChecked() || m_busy)
        return;
    // Raised before the attempt starts: one that finishes without suspending lowers the flag
    // within the call below, and raising it afterwards would leave the sheet busy for good.
    m_busy = true;
    update();
    detach(attempt(m_password->text()));
}

QCoro::Task<> DeleteAccountSheet::attempt(QString password)
{
    // The sheet may be destroyed while the task is pending, so after the await no member is
    // touched until this pointer proves non-null.
    QPointer self(this);
    auto task = m_remove(std::move(password));
    const std::optional<ShownText> result = co_await std::move(task);
    if (!self)
        co_return;
    m_busy = false;
    // Without a value the old error is cleared and hidden; with one, the password and tick stay as
    // they were for another try.
    m_error->setText(result.value_or(ShownText()));
    m_error->setVisible(result.has_value());
    update();
    if (!result)
        accept();
}

} // namespace Pelorin

#include "moc_DeleteAccountSheet.cpp"
