#pragma once
// A text shown as a QR code, scaled without smoothing so module edges stay sharp, on white with an
// 8-point margin; the "qrcode" symbol when the text gives no code.
#include <QImage>
#include <QWidget>
#include <optional>

namespace Pelorin {

class ConnQRCodeView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnQRCodeView(QWidget *parent = nullptr);
    void setText(const QString &text);
    bool hasImage() const { return m_image.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_image;
};

} // namespace Pelorin
