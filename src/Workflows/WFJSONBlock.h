#pragma once
// A read-only, selectable block of a JSON value's canonical text in a monospaced caption font, on a
// rounded tinted backdrop, scrolling both ways past `maxHeight`, with a "Copy JSON" button at its
// top-right corner that puts that text on the clipboard, character for character. The text shows as
// CommandConfirmation::shownText shows it: what could draw nothing or reorder shows as its code.
// Main thread.
#include "Shared/JSONValue.h"

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

namespace Pelorin {

class WFJSONBlock : public QWidget
{
    Q_OBJECT
public:
    explicit WFJSONBlock(const JSONValue &value, int maxHeight = 240, QWidget *parent = nullptr);
    void setValue(const JSONValue &value);
    // The canonical text shown and copied.
    QString text() const;
    QToolButton *copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QPlainTextEdit *m_text = nullptr;
    QToolButton *m_copy = nullptr;
    QString m_json;
    int m_maxHeight;
};

} // namespace Pelorin
