#include "Widgets/PageHeader.h"

#include "Widgets/FlowLayout.h"
#include "Widgets/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace Pelorin {

QFont pageTitleFont(QFont body)
{
    body.setPointSizeF(body.pointSizeF() * 1.25);
    body.setWeight(QFont::DemiBold);
    return body;
}

QHBoxLayout *pageHeader(
    const QString &title, QLabel *&subtitle, std::initializer_list<QWidget *> controls, QLabel **titleOut)
{
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(pageTitleFont(titleLabel->font()));
    if (titleOut)
        *titleOut = titleLabel;
    subtitle = new WrappingLabel;
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    // Where room runs out the subtitle wraps and the controls go on to another row, each keeping
    // its width: the title, a search field's text and a chosen range stay readable.
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitle);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addLayout(titles);
    bar->addStretch();
    if (controls.size() > 0) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("pageControls"));
        auto *flow = new FlowLayout(box, Flow::Style { .spacing = 6 });
        for (QWidget *control : controls)
            flow->addWidget(control);
        bar->addWidget(box);
    }
    return bar;
}

void pageWithSplit(QWidget *page, QHBoxLayout *header, QWidget *list, QWidget *detail, int listWidth)
{
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(list);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    split->setSizes({ listWidth, 800 });
    split->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(split, 1);
}

} // namespace Pelorin
