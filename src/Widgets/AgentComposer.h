#pragma once
// The chat composer: a plain text field that grows from one line to `maxLines` and scrolls beyond.
// Return submits; Alt+Return and Shift+Return break the line; a key that ends an input-method
// composition never submits.
#include <QPlainTextEdit>

namespace Pelorin {

class AgentComposer : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit AgentComposer(int maxLines, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    int m_maxLines;
    bool m_composing = false;
};

} // namespace Pelorin
