#pragma once
// RunnerMarkdownView draws a desktop agent reply's text by blocks (text runs in selectable rich text,
// code on its own tinted panel); setting a longer text reads on from where the old one could resume
// and rewrites only the blocks from the first one that changed. It shows the reply's start, as far as
// OutsideText::detailLimit characters and detailLines lines and no further into a run without a blank
// than OutsideText::shownLimit characters: a megabyte reply laid out held the window.
#include "Shared/MarkdownBlocks.h"
#include "Shared/Outside.h"
#include "Widgets/ChatText.h"

#include <QTextDocument>
#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

// A reply's fenced code: plain monospaced text on a rounded tint. A token longer than the block is
// wide wraps anywhere rather than widening the transcript; a selection copies the code as it is.
class RunnerCodeBlock : public ChatText
{
    Q_OBJECT
public:
    explicit RunnerCodeBlock(QWidget *parent = nullptr);
    void setCode(const QString &code);
    const QString &code() const { return m_code; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
    QString m_shown; // the start of m_code laid out
    // Measured apart from the shown document, which the view lays out at its own width until the
    // block is given one.
    mutable QTextDocument m_measure;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

class RunnerMarkdownView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerMarkdownView(QWidget *parent = nullptr);
    void setText(const Outside &text);
    // The text keeps its first `kept` characters and goes on with `tail`: a streamed reply, whose
    // reader knows what stayed without comparing.
    void replaceTail(qsizetype kept, QStringView tail);
    // The text shown: the start of the one set, ending in "…" when that was cut.
    const QString &text() const { return m_text; }
    // The text as drawn, one line per block line (for tests and accessibility).
    QString shownText() const;
    // How many block widgets were built anew by the last setText (a growing reply rewrites its tail).
    int rebuiltByLastUpdate() const { return m_rebuilt; }

Q_SIGNALS:
    void linkActivated(const QString &href);

private:
    // Shows what m_source starts with.
    void showSource();
    // The blocks one widget shows: a code block alone, or the text blocks between two.
    struct Segment
    {
        bool code = false;
        qsizetype first = 0; // index of its first block
        qsizetype count = 0;
    };
    // Reads the text again past its first `kept` characters and rewrites what that changed.
    void reread(qsizetype kept);
    QWidget *build(bool code);
    // Writes `segment`'s blocks into its widget from its `from`th on (a text widget keeps the ones
    // before it).
    void write(QWidget *widget, const Segment &segment, qsizetype from);

    // The start of the text set, as much of it as decides what is shown.
    QString m_source;
    QString m_text;
    QList<MarkdownBlocks::Block> m_blocks;
    MarkdownBlocks::Resume m_resume;
    QList<Segment> m_segments;
    QList<QWidget *> m_widgets;
    QVBoxLayout *m_column;
    int m_rebuilt = 0;
};

} // namespace Pelorin
