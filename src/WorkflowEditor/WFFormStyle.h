#pragma once

#include <QProxyStyle>

namespace Pelorin {

// The style of the step form's line edits: the application's, but a field's panel (its rounded,
// anti-aliased outline and fill, stroked again at each paint of the form) is drawn once per size,
// state and palette and then copied.
class WFFormStyle : public QProxyStyle
{
public:
    // One for the application, made on first use from the application's style.
    static WFFormStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;

private:
    explicit WFFormStyle(QStyle *base);
};

} // namespace Pelorin
