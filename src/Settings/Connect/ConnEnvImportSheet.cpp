/*
 * Takes .env text that is typed or loaded from a file, hands it to the m_run callback and shows
 * what came back. The buttons, caption and outcome are derived in refresh() from the content,
 * m_busy and m_result, so whatever changes one of these has to lead to a refresh(). An import runs
 * from startImport() into importTask(), which may outlive the sheet.
 */
#include "Settings/Connect/ConnEnvImportSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/Connect/ConnEnvImport.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

ConnEnvImportSheet::ConnEnvImportSheet(Run run, QWidget *parent)
    : EditSheet(parent)
    , m_run(std::move(run))
    , m_editor(new QPlainTextEdit)
    , m_outcome(new QLabel)
    , m_choose(new QPushButton(tr("Choose File…")))
    , m_caption(PaneStyle::captionLabel(ShownText()))
    , m_dismiss(new QPushButton(tr("Cancel")))
    , m_import(new QPushButton(tr("Import")))
    , m_spinner(new BusyIndicator(14))
{
    setModal(true);
    setFixedWidth(560);
    // Answers nothing when the dialog is dismissed, and the click handler below then leaves the
    // editor alone.
    m_chooser = [](QWidget *parent) -> std::optional<QString> {
        QFileDialog dialog(parent, tr("Import from .env"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setFilter(dialog.filter() | QDir::Hidden); // .env files are hidden
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    };
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setMinimumHeight(180);
    m_editor->setPlaceholderText(QStringLiteral("API_KEY=sk-…\nDB_PASSWORD=\"violet8\""));
    m_outcome->setWordWrap(true);
    // The outcome can hold the runner's text; QLabel's automatic format could render markup found
    // in it.
    m_outcome->setTextFormat(Qt::PlainText);
    auto *hint = PaneStyle::secondaryLabel(ShownText::ours(
        tr("Each KEY=value line becomes a personal secret. Existing names and empty values are skipped.")));
    hint->setWordWrap(true);
    // Push buttons in a dialog are auto-default and would take the Return key while focused. With
    // this off for the other two, Return stays with Import.
    m_choose->setAutoDefault(false);
    m_dismiss->setAutoDefault(false);
    m_import->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_choose);
    buttons->addWidget(m_caption);
    buttons->addStretch();
    buttons->addWidget(m_dismiss);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_import);
    // The widgets made without a parent come to belong to the sheet through this layout, those in
    // the nested button row included.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(textLabel(ShownText::ours(tr("Import from .env")), 1.25, QFont::DemiBold));
    column->addWidget(hint);
    column->addWidget(m_editor);
    column->addWidget(m_outcome);
    column->addLayout(buttons);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &ConnEnvImportSheet::refresh);
    connect(m_import, &QPushButton::clicked, this, &ConnEnvImportSheet::startImport);
    connect(m_dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> path = m_chooser(this))
            load(*path);
    });
    // No signal has set the first state yet: with an empty editor, Import is disabled and both
    // spinner and outcome are hidden.
    refresh();
}

void ConnEnvImportSheet::load(const QString &path)
{
    const std::optional<QString> text = ConnEnvImport::readFile(path);
    // A file that readFile() turns down changes nothing: the text and the last outcome both stay.
    if (!text)
        return;
    // Dropped before the text is replaced, since textChanged can run refresh() at once and would
    // show the old outcome beside the new text.
    m_result.reset();
    // A file too long to edit here shows its start, read-only, and is sent as read.
    setStoredText(m_editor, Outside(*text));
    refresh();
}

QString ConnEnvImportSheet::content() const
{
    // A loaded file left as it is goes as read (CR LF included, though the editor shows LF).
    return storedTextOf(m_editor);
}

void ConnEnvImportSheet::refresh()
{
    const int count = ConnEnvImport::keyCount(content());
    m_caption->setText(ConnEnvImport::entryCaption(count));
    m_import->setEnabled(count > 0 && !m_busy);
    m_spinner->setVisible(m_busy);
    m_dismiss->setText(m_result ? tr("Done") : tr("Cancel"));
    // Also the case after an import that gave no answer: importTask() then stores an empty result,
    // and the sheet looks as it did before, with its text kept.
    if (!m_result) {
        m_outcome->hide();
        return;
    }
    const ConnEnvImport::Outcome outcome = ConnEnvImport::Outcome::of(*m_result);
    QPalette palette = m_outcome->palette();
    QString tip;
    if (outcome.error) {
        palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
        m_outcome->setText(outcome.error->wrapped());
    } else {
        palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Green));
        QStringList lines { tr("Imported %1").arg(outcome.imported) };
        QStringList names;
        // Each name isolated: a right-to-left one moves neither our words nor the next name; and
        // wrapped, so one long word breaks inside the sheet instead of widening it.
        const auto listed = [&names](const QList<Outside> &items) {
            QStringList shown;
            for (const Outside &item : items) {
                shown.append(OutsideText::isolated(item.wrapped(OutsideText::rowLimit, 1)));
                names.append(item.wire());
            }
            return OutsideText::Ours { shown.join(QStringLiteral(", ")) }; // each bounded and isolated
        };
        // With three imported and A skipped, the label reads "Imported 3" and, on a second line,
        // "Skipped (exists or empty): A", while the tool tip holds just A.
        if (!outcome.skipped.isEmpty())
            lines.append(OutsideText::sentence(tr("Skipped (exists or empty): %1"), listed(outcome.skipped)));
        if (!outcome.errors.isEmpty())
            lines.append(OutsideText::sentence(tr("Failed: %1"), listed(outcome.errors)));
        m_outcome->setText(lines.join(u'\n'));
        // The names whole, as the runner sent them, one a line.
        tip = OutsideText::toolTip(names.join(u'\n'));
    }
    // Set on both paths: after a failure the tip is empty, which removes the names of an earlier
    // import.
    m_outcome->setToolTip(tip);
    m_outcome->setPalette(palette);
    m_outcome->show();
}

void ConnEnvImportSheet::startImport()
{
    // Read once, so the text that was counted is the text that is sent.
    const QString text = content();
    if (m_busy || ConnEnvImport::keyCount(text) == 0)
        return;
    // Set before the task is made: a QCoro task starts running when called, and one that finished
    // without waiting would have cleared the flag already.
    m_busy = true;
    refresh();
    // Not tied to the sheet: a closed sheet lets the import and the pane's reload finish.
    detach(importTask(text));
}

// Takes the text by value, because the coroutine goes on after startImport() and its local have
// ended.
QCoro::Task<> ConnEnvImportSheet::importTask(QString text)
{
    QPointer self(this);
    auto importing = m_run(std::move(text));
    std::optional<JSONValue> answer = co_await std::move(importing);
    if (!self)
        co_return;
    // The result and the busy flag are settled before the editor is emptied, so a refresh() set
    // off by textChanged already sees the finished import.
    m_result = answer;
    m_busy = false;
    // After a failure the text stays in the editor for another try.
    if (ConnEnvImport::clearsContent(answer)) {
        setStoredText(m_editor, Outside()); // empty and editable again
        markClean(); // imported: nothing typed is lost any more
    }
    refresh();
}

} // namespace Pelorin

#include "moc_ConnEnvImportSheet.cpp"
