#pragma once
// The sheet that edits the tags of one workflow: the tag editor over the workflow's tags, then
// Cancel and Save. Save hands the list, as edited, to `onSave` and stays open until it was saved;
// a failed save says why in the sheet. Main thread.
#include "Workflows/LibraryRecords.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace Pelorin {

class WFTagEditor;

class WFTagSheet : public EditSheet
{
    Q_OBJECT
public:
    WFTagSheet(const WorkflowItem &item, const QList<Outside> &suggestions,
        std::function<QCoro::Task<std::optional<ShownText>>(QStringList tags)> onSave,
        QWidget *parent = nullptr);

    WFTagEditor *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WFTagEditor *m_editor;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace Pelorin
