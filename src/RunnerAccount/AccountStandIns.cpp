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

SavedFile savePrivateWithPanel(
    QWidget *parent, const QByteArray &bytes, const QString &suggestedName, const QStringList &nameFilters)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().first();
    if (auto error = writePrivateFile(path, bytes))
        return { std::nullopt, std::move(error) };
    return { path, std::nullopt };
}

std::optional<QString> writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Before the first byte: the file holds a secret, and a replaced file's mode must not carry over.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

QPushButton *sheetButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

AccountSheet::AccountSheet(QWidget *window)
    : QDialog(window)
{
    setWindowModality(Qt::WindowModal);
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
