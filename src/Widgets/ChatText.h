#pragma once
// Read-only, selectable rich text of a chat message, as tall as its text at the width it is given
// (no scroll bars of its own). The owner writes the document; a link click is reported, never
// opened here.
#include <QTextBrowser>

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
    int hintWidth() const;
    int hintHeight() const;

    mutable int m_heightWidth = -1;
    mutable int m_heightRevision = -1;
    mutable int m_height = 0;
};

} // namespace Pelorin
