/*
 * Builds the window-modal dialog and the secondary buttons that the account's sheets share.
 */
#include "RunnerAccount/AccountStandIns.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

QPushButton *sheetButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // A push button inside a dialog is auto-default unless told otherwise, so with focus it would
    // take Return.
    button->setAutoDefault(false);
    return button;
}

AccountSheet::AccountSheet(QWidget *window)
    : QDialog(window)
{
    setWindowModality(Qt::WindowModal);
    // setContent() reaches this through layout(), which would be null without it.
    new QVBoxLayout(this);
}

void AccountSheet::setContent(QWidget *content, int margin)
{
    layout()->setContentsMargins(margin, margin, margin, margin);
    layout()->addWidget(content);
}

void AccountSheet::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

} // namespace Pelorin
