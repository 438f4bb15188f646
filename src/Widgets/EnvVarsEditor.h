#pragma once
// An editor of key and value rows (environment variables, HTTP headers). Invalid keys only turn
// red; the form asks EnvVars::isValid. Adding stops at 50 rows.
#include "Shared/EnvVarRows.h"

#include <QWidget>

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

Q_SIGNALS:
    void rowsChanged();

private:
    void rebuild();

    bool m_validateKeys;
    QString m_keyPrompt;
    QList<EnvVarRow> m_rows;
    QVBoxLayout *m_list;
    QPushButton *m_add;
};

} // namespace Pelorin
