#pragma once
// The confirmation toast over a testing page: a capsule with a check mark and the text of the
// page's TestingToastText, 18 points above the page's bottom edge, fading in and out. It follows
// the text (which clears itself) and the host's size; it never takes the mouse.
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace Pelorin {

class TestingToastText;

class TestingToast : public QWidget
{
    Q_OBJECT
public:
    // A child overlay of `host`.
    TestingToast(TestingToastText &text, QWidget *host);

    QString shownText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void place();

    TestingToastText &m_text;
    QLabel *m_icon;
    QLabel *m_label;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};

} // namespace Pelorin
