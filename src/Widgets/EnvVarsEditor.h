#pragma once
// An editor of key and value rows (environment variables, HTTP headers). Invalid keys only turn
// red; the form asks EnvVars::isValid (or EnvVars::validate). Adding stops at 50 rows. The testing
// forms' mode adds a hint while the list is empty and names its remove buttons.
#include "Shared/EnvVarRows.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class EnvVarsEditor : public QWidget
{
    Q_OBJECT
public:
    EnvVarsEditor(bool validateKeys, QString keyPrompt, QWidget *parent = nullptr);

    const QList<EnvVarRow> &rows() const { return m_rows; }
    void setRows(QList<EnvVarRow> rows);
    QPushButton *addButton() const { return m_add; }
    // The testing forms' look: 200-point names, "Remove variable", the empty list's hint.
    void setTestingMode(const QString &emptyHint);

Q_SIGNALS:
    void rowsChanged();

private:
    void rebuild();

    bool m_validateKeys;
    QString m_keyPrompt;
    QList<EnvVarRow> m_rows;
    QVBoxLayout *m_list;
    int m_keyWidth = 180;
    QString m_removeTip;
    QLabel *m_hint = nullptr;
    QPushButton *m_add;
};

} // namespace Pelorin
