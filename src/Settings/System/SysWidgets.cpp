/*
 * Builds and fills small widgets for panes, and hands folders to the system's dialog and file
 * manager. The folder chooser returns before the user has picked anything; its result arrives
 * through the callback.
 */
#include "Settings/System/SysWidgets.h"

#include "Panes/PaneStyle.h"
#include "Shared/Outside.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace Pelorin {

QPushButton *sysIconButton(const QString &symbol, const QString &help)
{
    auto *button = new QPushButton;
    button->setIcon(Icons::get(symbol));
    button->setFlat(true);
    button->setToolTip(help);
    // The button has no text, so the help also names it for assistive technology.
    button->setAccessibleName(help);
    setPointer(button);
    return button;
}

QLineEdit *sysPathField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFont(PaneStyle::monospaced(0.92));
    field->setMinimumWidth(160);
    return field;
}

void sysShowPath(QLineEdit *field, const Outside &path, const QString &empty)
{
    field->setText(path.isEmpty() ? empty : path.row());
    // setText() leaves the cursor at the end, which would scroll a long path to its tail.
    field->setCursorPosition(0);
    field->setToolTip(path.toolTip());
}

QLabel *sysTinted(QLabel *label, NamedColor tint)
{
    // Works on a copy of the label's palette, so its other colors stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(tint));
    label->setPalette(palette);
    return label;
}

void sysChooseFolder(QWidget *owner, const QString &title, std::function<void(const QString &)> chosen)
{
    if (owner->findChild<QFileDialog *>())
        return; // already open
    auto *dialog = new QFileDialog(owner, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Without this a closed dialog would remain a child of `owner`, and the check above would
    // block later calls.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, owner, [chosen](const QString &folder) {
        if (!folder.isEmpty())
            chosen(folder);
    });
    dialog->open();
}

void sysOpenFolder(const QString &path)
{
    // An empty path, a missing folder or a plain file does nothing and reports nothing.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Pelorin
