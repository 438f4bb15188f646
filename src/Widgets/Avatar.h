#pragma once
// A person's avatar: initials on the brand gradient, or their picture.
#include <QLinearGradient>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;

namespace Pelorin {

// Top-left to bottom-right through #2563eb, #8b5cf6 and #f472b6, over the unit square
// (QGradient::ObjectMode): paint it over any rectangle.
const QLinearGradient &brandGradient();

// The initials of `name` on the brand gradient in a circle of `size`, as the avatar draws them, for
// an icon.
QPixmap initialsAvatar(const QString &name, int size, qreal devicePixelRatio);

// Initials on the brand gradient, replaced by the picture once it loads. Only http and https
// addresses are loaded.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    Avatar(const QString &name, int size, const QUrl &imageUrl = {}, QWidget *parent = nullptr,
        QNetworkAccessManager *network = nullptr);
    QString initialsText() const { return m_initials; }
    bool hasImage() const { return !m_image.isNull(); }

Q_SIGNALS:
    void loadFinished(bool loaded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load(const QUrl &url, QNetworkAccessManager *network);
    QString m_initials;
    int m_size;
    QPixmap m_image;
};

} // namespace Pelorin
