#pragma once
// The bar above the page that says why a navigation did not reach what it was asked to open. It
// pushes the page down; the root model dismisses it after eight seconds.
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace Pelorin {

class NavigationNoticeBar : public QWidget
{
    Q_OBJECT
public:
    NavigationNoticeBar(std::function<void()> dismiss, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    QToolButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_text;
    QToolButton *m_dismiss;
};

} // namespace Pelorin
