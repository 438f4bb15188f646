#pragma once
// Small view helpers the cloud app pages share: tinted plain-text labels that follow the colour
// scheme, the range picker of the cloud pages' toolbars, and the edit a page's create form holds.
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"

#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace Pelorin {

class AppModel;
class CloudPageLoad;
class CloudUnavailable;
class LoadableStore;
class SegmentedControl;

// A store's failure as a page says it: "Couldn't load: apps." over the reason when a part of its
// load failed, else its error.
std::optional<ShownText> storeFailure(const LoadableStore &store);

// The standard empty state: a large symbol, the title, the description (handed back for the page to
// fill) and one button, centred.
QWidget *emptyStatePanel(
    const QString &symbol, const QString &title, QLabel *&description, QPushButton *button);

// What a cloud page shows before its first data: a spinner, or the failure with "Try Again" (a
// refresh of `load`). The page adds its loaded view to `stack` and picks the page to show.
struct CloudPageStates
{
    QStackedWidget *stack;
    QWidget *spinner;
    CloudUnavailable *failure;
};
CloudPageStates cloudPageStates(const ShownText &failureTitle, CloudPageLoad &load);
// Keeps `widget` at least as tall as it wants in a scrolling column, which would otherwise squeeze
// it to its minimum. Returns it.
QWidget *unsqueezed(QWidget *widget);

// A plain-text label in the callout font; secondary text when `secondary`.
QLabel *calloutLabel(const QString &text, bool secondary = true);
// Colours `label`'s text with `color` (none: the primary text colour), again on every scheme change.
void tintLabel(QLabel *label, std::optional<NamedColor> color);
// The "Range" picker over the shared range: one segment per range, none selected for a stored text
// that is no range; the tooltip names the effective range.
// Chooses what is shown, never an edit (markNotAnEdit).
SegmentedControl *rangePicker(CloudPageLoad &load, QWidget *parent = nullptr);

// The page that hosts a create form (its fields open empty) holds its edit with the guard: an edit
// while any of `fields` holds text, let go by emptying them. Held for the page's life, through the
// cloud gate's hiding: the same user signing in again finds the text as typed.
void holdFormEdit(QWidget *page, AppModel &app, const QList<QLineEdit *> &fields);

} // namespace Pelorin
