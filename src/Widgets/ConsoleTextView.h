#pragma once
// A read-only console of a run's output: monospaced, stripped of escape sequences, trimmed to its
// last `limit` characters behind a marker line, and kept at the end while the user has not scrolled
// up. Handed the whole output again and again, it appends only what is new.
#include <QPlainTextEdit>

namespace Pelorin {

class ConsoleTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ConsoleTextView(QWidget *parent = nullptr);

    void setEmptyText(const QString &text);
    void setLimit(int limit);
    // The whole raw output so far.
    void setText(const QString &text);
    // What the view shows for `text`: stripped (or the empty text), then trimmed with the marker.
    static QString shownText(const QString &text, const QString &emptyText, int limit);

private:
    QString m_raw;
    QString m_emptyText;
    QString m_shown;
    int m_limit = 400000;
};

} // namespace Pelorin
