#pragma once
// The account sheets' own pieces: sheet buttons and the sheet window. The connection-test result is the pane
// kit's (its widget-free part serves the AI step's model).
#include "Panes/PaneTestResult.h"

#include <QString>
#include <optional>

#ifdef QT_WIDGETS_LIB
#include <QDialog>
#include <QLabel>
#include <QStringList>

class QAbstractButton;
class QPushButton;

namespace Pelorin {

// A button of a sheet: Return never reaches it, only the sheet's default button.
QPushButton *sheetButton(const QString &text, QWidget *parent);

// A window-modal sheet over `window` that Escape and the window's close button leave open; only
// the content closes it (deleteLater()). Return reaches only the content's default button.
class AccountSheet : public QDialog
{
public:
    explicit AccountSheet(QWidget *window);
    void setContent(QWidget *content, int margin = 0);

protected:
    void reject() override { } // Escape
    void closeEvent(QCloseEvent *event) override;
};

} // namespace Pelorin
#endif
