#pragma once
// The sheet that imports the KEY=value lines of a .env text as personal secrets. It hands the whole
// text, as typed or loaded, to `run` and shows what comes back (imported, skipped, failed, or the
// failure). An import goes on to its end when the sheet closes meanwhile.
#include "Shared/JSONValue.h"

#include "Widgets/EditSheet.h"
#include <QCoroTask>

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class BusyIndicator;

class ConnEnvImportSheet : public EditSheet
{
    Q_OBJECT
public:
    using Run = std::function<QCoro::Task<std::optional<JSONValue>>(QString text)>;
    // Asks for a file to load; nothing when the user cancels. Tests replace the panel.
    using Chooser = std::function<std::optional<QString>(QWidget *parent)>;

    explicit ConnEnvImportSheet(Run run, QWidget *parent = nullptr);

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    void startImport();
    // Replaces the text with the file's and clears the outcome; an unreadable file changes nothing.
    void load(const QString &path);

    bool busy() const { return m_busy; }
    const std::optional<JSONValue> &result() const { return m_result; }
    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *caption() const { return m_caption; }
    QLabel *outcomeText() const { return m_outcome; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *dismissButton() const { return m_dismiss; }
    QPushButton *chooseButton() const { return m_choose; }

private:
    void refresh();
    QString content() const;
    QCoro::Task<> importTask(QString text);

    Run m_run;
    Chooser m_chooser;
    bool m_busy = false;
    std::optional<JSONValue> m_result;
    QPlainTextEdit *m_editor;
    QLabel *m_outcome;
    QPushButton *m_choose;
    QLabel *m_caption;
    QPushButton *m_dismiss;
    QPushButton *m_import;
    BusyIndicator *m_spinner;
};

} // namespace Pelorin
