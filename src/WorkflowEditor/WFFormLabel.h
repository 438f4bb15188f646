#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace Pelorin {

// A label of the step form. The form is painted whole each time it is shown (a selection, a wrap, an
// undo), and QLabel shapes its text again at each paint: this one keeps the laid-out lines for its
// text, font and size and draws them where QLabel would, so the pixels are the same. Labels showing
// rich text, a pixmap, a frame, a margin or an indent, selectable text or a mnemonic are painted by
// QLabel.
class WFFormLabel : public QLabel
{
public:
    explicit WFFormLabel(const QString &text, QWidget *parent = nullptr);
    explicit WFFormLabel(QWidget *parent = nullptr)
        : WFFormLabel(QString(), parent)
    { }
    ~WFFormLabel() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Lines
    {
        QString text;
        QFont font;
        QSize size;
        int flags = 0;
        QTextLayout layout;
        QRectF bounds; // of the lines, relative to the contents rectangle
    };
    bool plain() const;
    const Lines &lines(const QRect &rect, int flags);
    std::unique_ptr<Lines> m_lines;
};

} // namespace Pelorin
