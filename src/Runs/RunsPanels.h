#pragma once
// Plain surfaces of the Runs page drawn in the scheme's colours at paint time, so a change of
// scheme repaints them right: a tinted panel and a hairline.
#include <QWidget>
#include <functional>

namespace Pelorin {

class RunsTintedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RunsTintedPanel(std::function<QColor()> fill, qreal radius = 0, QWidget *parent = nullptr);
    void setFill(std::function<QColor()> fill);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<QColor()> m_fill;
    qreal m_radius;
};

// A one-pixel separator line across its width.
class RunsHairline : public QWidget
{
    Q_OBJECT
public:
    explicit RunsHairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace Pelorin
