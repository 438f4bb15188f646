#include "Widgets/PageHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Pelorin {

QFont pageTitleFont(QFont body)
{
    body.setPointSizeF(body.pointSizeF() * 1.25);
    body.setWeight(QFont::DemiBold);
    return body;
}

QHBoxLayout *pageHeader(const QString &title, QLabel *&subtitle, std::initializer_list<QWidget *> controls)
{
    auto *titleLabel = new QLabel(title);
    titleLabel->setFont(pageTitleFont(titleLabel->font()));
    subtitle = new QLabel;
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitle);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addLayout(titles);
    bar->addStretch();
    for (QWidget *control : controls)
        bar->addWidget(control);
    return bar;
}

} // namespace Pelorin
