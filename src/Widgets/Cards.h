#pragma once
// Card surfaces: the card background, a titled section card, the statistic tile and a tinted panel.
#include "Shared/ShownText.h"

#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace Pelorin {

// A rounded card (radius 12) on the secondary background with a hairline separator border; its
// layout is inset by `padding`.
class CardFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CardFrame(int padding, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A rounded rectangle filled with the colour `fill` gives at paint time, so a change of scheme
// repaints it right; no fill draws nothing.
class TintedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TintedPanel(std::function<QColor()> fill, qreal radius = 0, QWidget *parent = nullptr);
    void setFill(std::function<QColor()> fill);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<QColor()> m_fill;
    qreal m_radius;
};

// A card with a headline title, an optional trailing widget at the header's end, then the content.
class SectionCard : public CardFrame
{
    Q_OBJECT
public:
    SectionCard(
        const ShownText &title, QWidget *content, QWidget *trailing = nullptr, QWidget *parent = nullptr);
    void setTitle(const ShownText &title);

private:
    QLabel *m_title;
};

class StatTile : public CardFrame
{
    Q_OBJECT
public:
    struct Content
    {
        ShownText title;
        ShownText value;
        std::optional<ShownText> detail;
        std::function<QColor()> detailColor; // secondary when empty
        QString symbol; // none when empty
        std::function<QColor()> tint; // accent when empty
    };
    explicit StatTile(Content content, QWidget *parent = nullptr);
    void setContent(Content content);

    QLabel *valueLabel() const { return m_value; }
    QLabel *detailLabel() const { return m_detail; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    void fitValue();

    // More characters than the widest tile shows of its value.
    static constexpr qsizetype valueLimit = 200;

    Content m_content;
    QString m_shownValue;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_detail = nullptr;
};

} // namespace Pelorin
