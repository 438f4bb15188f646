#pragma once
// Small view pieces the system data and automation panes share: a flat icon button, a read-only
// path field, a tinted label, the folder chooser and opening a folder the runner named.
#include "Shared/NamedColor.h"

#include <QSizePolicy>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Pelorin {

class Outside;

// A borderless button with a symbol, a tooltip and the pointing hand.
QPushButton *sysIconButton(const QString &symbol, const QString &help);
// A one-line, selectable path in the monospaced font.
QLineEdit *sysPathField(const QString &name);
// Shows `path` in the field, its first line bounded, from its start, with the whole path as its
// tooltip; "—"-like `empty` text when there is none.
void sysShowPath(QLineEdit *field, const Outside &path, const QString &empty);
// `widget` taking the row's spare width (a wrapped label then wraps at the row's width).
template<class W> W *sysGrow(W *widget)
{
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    return widget;
}
// `label` drawn in `tint`.
QLabel *sysTinted(QLabel *label, NamedColor tint);
// The folder chooser, window-modal on `owner`; `chosen` gets the folder when the user picks one.
void sysChooseFolder(QWidget *owner, const QString &title, std::function<void(const QString &)> chosen);
// Opens a folder in the file manager, only when it is an existing folder (the runner names it).
void sysOpenFolder(const QString &path);

} // namespace Pelorin
