#pragma once
// Pieces the AI panes share: the bar of a pane's sub-tabs and the delete confirmation.
#include "Panes/PaneValue.h"
#include "Shared/ShownText.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QMessageBox;
class QPushButton;

namespace Pelorin {

class SegmentedControl;

class EditGuard;

// A segmented bar over `selection`, the index of the chosen tab among `labels`. A tab is built
// afresh each time it is chosen: choosing another while the pane the bar heads (its parent) holds
// an unsaved edit asks `guard` first, and the bar stays on the tab shown until the user lets it go.
class AISubTabs : public QWidget
{
    Q_OBJECT
public:
    AISubTabs(
        const QStringList &labels, PaneValue<int> selection, EditGuard &guard, QWidget *parent = nullptr);
    SegmentedControl *control() const { return m_control; }

private:
    SegmentedControl *m_control;
};

// The index of a pane's chosen sub-tab among `raws`, kept in `key`: a stored value naming none
// reads as the first tab and stays stored until the user picks one.
PaneValue<int> aiTabSelection(UserDefaults &defaults, const Setting<QString> &key, QStringList raws);
// The frame of an AI pane's sheet: window-modal, gone once closed, `size` fixed, `error` wrapped in
// red; Return presses `confirm`, Escape cancels.
void aiSheetFrame(QDialog *sheet, QSize size, const QString &title, QLabel *error, QPushButton *confirm,
    QPushButton *cancel);

// Asks before deleting: `title` over `message`, Delete (destructive) or Cancel, which is the default
// so Return never deletes. `action` runs once on Delete. The box is window-modal and deletes itself.
QMessageBox *aiConfirmDelete(
    QWidget *parent, const ShownText &title, const ShownText &message, std::function<void()> action);

} // namespace Pelorin
