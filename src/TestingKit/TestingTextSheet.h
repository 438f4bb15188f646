#pragma once
// A generated text (a workflow file, a test script) in a window-modal sheet: the title, the text's
// start (up to 100 000 characters and 2 000 lines, wrapped) selectable in a monospaced scroll area,
// and Copy and Save… (the suggested file name) of the whole text, and Done, the default button. Copying and
// saving give no feedback and keep the sheet open; a cancelled panel or a failed write is ignored.
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingTextItem.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class TestingTextSheet : public QDialog
{
    Q_OBJECT
public:
    TestingTextSheet(
        const TestingTextItem &item, QWidget *parent = nullptr, TestingDownload::SaveChooser choose = {});

    QPlainTextEdit *textView() const { return m_text; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *doneButton() const { return m_done; }

    // Opens the sheet window-modal over `parent`; it deletes itself once closed.
    static TestingTextSheet *present(const TestingTextItem &item, QWidget *parent);

private:
    TestingTextItem m_item;
    TestingDownload::SaveChooser m_choose;
    QPlainTextEdit *m_text;
    QPushButton *m_copy;
    QPushButton *m_save;
    QPushButton *m_done;
};

} // namespace Pelorin
