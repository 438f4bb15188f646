#pragma once
// Stand-ins for shared pieces whose owners have not landed yet: the settings kit's connection-test
// result and its label, its save panel and the shared pointer-button style. Delete this file when
// they land and use theirs.
//
// The first part is widget-free (the AI step's model holds a PaneTestResult); the rest is for views.
#include <QString>
#include <optional>

namespace Pelorin {

struct PaneTestResult
{
    enum class Kind { Ok, Failed, Testing };
    Kind kind = Kind::Testing;
    QString text;

    static PaneTestResult ok(QString text) { return { Kind::Ok, std::move(text) }; }
    static PaneTestResult failed(QString text) { return { Kind::Failed, std::move(text) }; }
    static PaneTestResult testing() { return { Kind::Testing, {} }; }
    friend bool operator==(const PaneTestResult &, const PaneTestResult &) = default;
};

} // namespace Pelorin

#ifdef QT_WIDGETS_LIB
#include <QDialog>
#include <QLabel>
#include <QStringList>

class QAbstractButton;
class QPushButton;

namespace Pelorin {

// Shows the pointing hand while the mouse is over the button.
void applyPointerButtonStyle(QAbstractButton *button);

// Nothing when absent; a small spinner while testing; the text with a green check or a red mark.
class PaneTestResultLabel : public QLabel
{
public:
    explicit PaneTestResultLabel(QWidget *parent = nullptr);
    void setResult(const std::optional<PaneTestResult> &result);
};

// Runs the save panel with `suggestedName` and only the given name filters; on confirmation writes
// the bytes atomically (QSaveFile) with the given permissions and returns the path. Nothing when
// cancelled; an error text when the write failed.
struct SavedFile
{
    std::optional<QString> path;
    std::optional<QString> error;
};
SavedFile saveWithPanel(
    QWidget *parent, const QByteArray &bytes, const QString &suggestedName, const QStringList &nameFilters);
// The panel's write: atomic, owner-only (0600) from the first byte, also when replacing a file.
// The error text when it failed.
std::optional<QString> writePrivateFile(const QString &path, const QByteArray &bytes);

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
