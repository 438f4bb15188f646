#include "BetaTesting/BetaViewPieces.h"

#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

QToolButton *betaToolButton(const QString &text, const QString &symbol, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *betaMessage(const QString &symbol, QLabel *&title, QLabel *&text, QPushButton *button)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), box->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    title = textLabel(QString(), 1.3, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    text = textLabel(QString(), 1.0, QFont::Normal, Theme::secondaryLabel());
    text->setObjectName(QStringLiteral("emptyText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(440);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    if (button)
        layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget *betaMessage(const QString &symbol, const QString &title, const QString &text, QPushButton *button)
{
    QLabel *heading = nullptr;
    QLabel *detail = nullptr;
    QWidget *box = betaMessage(symbol, heading, detail, button);
    heading->setText(title);
    detail->setText(text);
    return box;
}

} // namespace Pelorin
