#pragma once
// An editable list of short strings, such as domains: a heading with an optional caption, one row
// per entry (monospaced, selectable) with a remove button, or "None", and an add field with its
// button. The caller owns the list (`items`); the editor reads and replaces it and keeps no copy.
// Added entries are trimmed, lower-case and new; entries the caller supplies are kept as they are.
#include "Panes/PaneValue.h"
#include "Shared/Outside.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class SysStringListEditor : public QWidget
{
    Q_OBJECT
public:
    SysStringListEditor(const ShownText &title, std::optional<ShownText> detail, const QString &placeholder,
        PaneValue<QList<Outside>> items, QWidget *parent = nullptr);

    QLineEdit *draftField() const { return m_draft; }
    // An entry typed and not added yet.
    bool hasDraft() const;
    QPushButton *addButton() const { return m_add; }
    // The remove buttons, in row order.
    QList<QPushButton *> removeButtons() const;

    void add();

private:
    void rebuildRows();
    void updateAdd();

    PaneValue<QList<Outside>> m_items;
    QVBoxLayout *m_rows;
    QWidget *m_rowsBox;
    QLineEdit *m_draft;
    QPushButton *m_add;
};

} // namespace Pelorin
