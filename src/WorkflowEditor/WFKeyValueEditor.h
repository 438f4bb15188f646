#pragma once
#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace Pelorin {

// Rows of key = value text pairs. Fills from the host's pairs and refills when they change
// elsewhere; writes every row (empty and repeated keys included) after each change of the rows.
class WFKeyValueEditor : public QWidget
{
    Q_OBJECT
public:
    using Pairs = QList<std::pair<QString, QString>>;
    WFKeyValueEditor(
        const QString &keyPlaceholder, std::function<void(const Pairs &)> write, QWidget *parent = nullptr);
    // The host's current pairs: refills the rows unless they already say the same.
    void show(const Pairs &pairs);
    Pairs rows() const;
    QList<QLineEdit *> keyFields() const;
    void addRow();

private:
    void appendRow(const QString &key, const QString &value);
    void written();

    QString m_keyPlaceholder;
    std::function<void(const Pairs &)> m_write;
    QVBoxLayout *m_rows;
    Pairs m_lastShown;
};

} // namespace Pelorin
