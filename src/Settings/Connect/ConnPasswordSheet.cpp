/*
 * Runs one password prompt as a small state machine driven by m_busy, the error text and the
 * field's content. Return and the confirm button lead to go(), which marks the sheet busy and
 * starts submitTask; that coroutine awaits the caller's action and then either accepts the dialog
 * or shows the failure for another try. After each change of state refresh() derives visibility,
 * the confirm button and the sheet's height.
 */
#include "Settings/Connect/ConnPasswordSheet.h"

#include "Panes/PaneStyle.h"
#include "Shared/TaskRunner.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

ConnPasswordSheet::ConnPasswordSheet(
    const ShownText &title, const ShownText &message, const QString &action, Submit submit, QWidget *parent)
    : QDialog(parent)
    , m_submit(std::move(submit))
    , m_password(new QLineEdit)
    , m_error(new QLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_confirm(new QPushButton(action))
    , m_spinner(new BusyIndicator(14))
{
    markNotAnEdit(this); // a question: its password answers it, Cancel is the answer no
    setModal(true);
    setFixedWidth(420);
    setWindowTitle(title);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("Password"));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_error->setPalette(red);
    m_error->setWordWrap(true);
    auto *explanation = PaneStyle::secondaryLabel(message);
    explanation->setWordWrap(true);

    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take over
    // the Return key from the confirm button.
    m_cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_confirm);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(textLabel(title, 1.25, QFont::DemiBold));
    column->addWidget(explanation);
    column->addWidget(m_password);
    column->addWidget(m_error);
    column->addLayout(buttons);

    connect(m_password, &QLineEdit::textChanged, this, &ConnPasswordSheet::refresh);
    // Return in the field can reach go() here and again through the default button. The m_busy
    // check and the disabled button stop a second submission while the first runs.
    connect(m_password, &QLineEdit::returnPressed, this, &ConnPasswordSheet::go);
    connect(m_confirm, &QPushButton::clicked, this, &ConnPasswordSheet::go);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

void ConnPasswordSheet::refresh()
{
    m_error->setVisible(!m_error->text().isEmpty());
    m_spinner->setVisible(m_busy);
    m_confirm->setEnabled(!m_password->text().isEmpty() && !m_busy);
    // A window does not grow for wrapped text by itself: the sheet takes the height its lines need.
    if (QLayout *column = layout()) {
        // Showing or hiding the error only marks the layout as outdated. Activating it first makes
        // the height below count the labels visible now. The sheet only grows: at 220 px it goes
        // to 258 if needed, but stays at 220 when 200 would do.
        column->activate();
        const int needed = column->totalHeightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    }
}

void ConnPasswordSheet::go()
{
    if (m_password->text().isEmpty() || m_busy)
        return;
    // Must be set before submitTask, which runs at once up to its first suspension and may even
    // finish there. Set afterwards, it would overwrite the task's own reset and leave the sheet
    // busy.
    m_busy = true;
    m_error->clear();
    refresh();
    // Not tied to the sheet: a closed sheet still lets the action finish.
    detach(submitTask(m_password->text()));
}

QCoro::Task<> ConnPasswordSheet::submitTask(QString password)
{
    QPointer self(this);
    auto submitting = m_submit(std::move(password));
    const std::optional<ShownText> failure = co_await std::move(submitting);
    // The sheet can be destroyed during the await, so no member may be touched before this check.
    if (!self)
        co_return;
    m_busy = false;
    if (!failure) {
        refresh();
        accept();
        co_return;
    }
    m_error->setText(*failure);
    // Clearing a filled field calls refresh through textChanged, by which time m_busy and the
    // error text are already set. The explicit refresh below covers a field the user emptied
    // during the wait, where no signal comes.
    m_password->clear();
    refresh();
}

} // namespace Pelorin

#include "moc_ConnPasswordSheet.cpp"
