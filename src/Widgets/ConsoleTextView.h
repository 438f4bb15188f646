#pragma once
// A read-only console of a run's output: monospaced, stripped of escape sequences, trimmed to its
// last `limit` characters behind a marker line, and kept at the end while the user has not scrolled
// up. Handed the whole output again and again, it works on what is new: the new output is
// stripped and appended, and the characters that fall out of the limit are removed from the front.
// An escape sequence split across two updates is stripped once it is whole. A line longer than
// lineLimit shows its start and "…": laying out a megabyte line held the window for seconds, and
// again at each chunk after it. Main thread.
#include <QPlainTextEdit>

namespace Pelorin {

class ConsoleTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    // The most UTF-16 units of one line shown; the rest of the line is left out behind "…".
    static constexpr qsizetype lineLimit = 4000;

    explicit ConsoleTextView(QWidget *parent = nullptr);

    void setEmptyText(const QString &text);
    // Most characters (user-perceived) kept on screen; a negative limit counts as 0.
    void setLimit(int limit);
    // The whole raw output so far. `droppedFront`: UTF-16 units the owner cut from the front of the
    // text it gave last (a capped buffer); when the rest still starts the new text and lies before
    // what is shown, only the new end is worked on.
    void setText(const QString &text, qsizetype droppedFront = 0);
    // What the view shows for `text`: stripped (or the empty text), then trimmed with the marker.
    static QString shownText(const QString &text, const QString &emptyText, int limit);

private:
    void showAll(const QString &text);
    bool showGrowth(const QString &text);
    bool dropFront(const QString &text, qsizetype count);
    void setTextColor(bool empty);

    // Where the stripped output stands in its last line: how long the line is so far, and whether
    // it was cut.
    struct LineState
    {
        qsizetype length = 0;
        bool cut = false;
    };
    // `raw` without escape sequences, each line cut at lineLimit, the characters the document
    // reads as breaks of its own shown as U+FFFD; `state` is where the output before it stood and
    // is moved past it.
    static QString strip(const QString &raw, LineState &state);

    QString m_raw;
    QString m_emptyText;
    int m_limit = 400000;
    bool m_showsEmpty = true;
    QString m_shownEmpty; // what the empty text looks like on screen, while it is shown

    // While m_incremental: the document holds the marker (when m_tail > 0) and m_stripped from
    // m_tail. m_raw before m_resume strips to m_stripped before m_strippedResume whatever follows;
    // from there on it is stripped again when the output grows (a sequence may still be open).
    bool m_incremental = false;
    QString m_stripped;
    qsizetype m_resume = 0;
    qsizetype m_strippedResume = 0;
    LineState m_resumeState; // where the stripped output before m_strippedResume stands
    // Character boundaries: m_tail starts the kept text; m_anchor, at or after it and before
    // m_strippedResume (so new output cannot move it), is where counting resumes, with
    // m_tailToAnchor characters between the two.
    qsizetype m_tail = 0;
    qsizetype m_anchor = 0;
    qsizetype m_tailToAnchor = 0;
};

} // namespace Pelorin
