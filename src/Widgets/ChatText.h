#pragma once
// Read-only, selectable rich text of a chat message, as tall as its text at the width it is given
// (no scroll bars of its own). The owner writes the document; a link click is reported, never
// opened here.
#include <QMetaMethod>
#include <QTextBrowser>

#include <optional>

class QTextLayout;

namespace Pelorin {

class ChatText : public QTextBrowser
{
    Q_OBJECT
public:
    explicit ChatText(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Call after writing the document: the height for the current width changes.
    void documentWritten();

Q_SIGNALS:
    void linkActivated(const QString &href);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A line of the block a change starts in, as laid out before it.
    struct LaidLine
    {
        int start = 0;
        int length = 0;
        QPointF at;
        bool operator==(const LaidLine &) const = default;
    };
    // The lines of that block up to the one holding the change's first character.
    struct Change
    {
        int blockPosition = 0;
        QList<LaidLine> lines;
    };

    static LaidLine laidLine(const QTextLayout &layout, int index);
    int hintWidth() const;
    int hintHeight() const;
    void keepShapedTail();
    void noteChange(int from);
    void repaintLaidOut(const QRectF &rect);

    mutable int m_heightWidth = -1;
    mutable int m_heightRevision = -1;
    mutable int m_height = 0;
    // The text control's repaint request, which the document layout's requests go through.
    QObject *m_control = nullptr;
    QMetaMethod m_repaint;
    // Between a change and the layout that follows it.
    std::optional<Change> m_change;
};

} // namespace Pelorin
