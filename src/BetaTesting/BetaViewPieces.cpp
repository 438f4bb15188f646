/*
 * Builds the plain widgets the beta views are put together from, handed back without a parent
 * until a layout or container takes them. A section's form sits in a group box, and group boxes go
 * into a scrolling tab page. The editor frame instead builds straight into the sheet it is given
 * and returns pointers to the parts, which the caller fills with pages, messages and a save
 * action.
 */
#include "BetaTesting/BetaViewPieces.h"

#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageHeader.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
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

// Hands back two things: the box, and through `form` the layout inside it, which the box owns.
// Whatever `form` held before is overwritten.
QGroupBox *betaSection(const QString &title, QFormLayout *&form)
{
    auto *box = new QGroupBox(title);
    form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return box;
}

QWidget *betaTabPage(std::initializer_list<QWidget *> sections)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 12, 20, 12);
    for (QWidget *s : sections)
        layout->addWidget(s);
    // The stretch takes the spare height, so a few sections stay at the top instead of spreading
    // out.
    layout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    return scroll;
}

// With a range of 1 to 50 and the unit "pages", a value of 20 reads "Up to 20 pages"; value()
// still gives the bare 20.
QSpinBox *betaStepper(int minimum, int maximum, int step, const QString &unit)
{
    auto *box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setPrefix(QStringLiteral("Up to "));
    box->setSuffix(u' ' + unit);
    return box;
}

BetaEditorFrame betaEditorFrame(QDialog *sheet, const ShownText &title, const QStringList &tabs,
    const QString &source, const QString &saveLabel, int pageHeight)
{
    BetaEditorFrame frame;
    sheet->setWindowTitle(title);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    frame.header = new QHBoxLayout;
    frame.header->setContentsMargins(20, 20, 20, 0);
    // A long name in the title ends it in an ellipsis, whole in its tooltip, instead of asking the
    // sheet for its whole width.
    auto *heading = new ElidedLabel(title);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setFont(pageTitleFont(sheet->font()));
    frame.header->addWidget(heading, 1);
    layout->addLayout(frame.header);

    frame.tabs = new SegmentedControl;
    frame.tabs->setObjectName(QStringLiteral("tabs"));
    frame.tabs->setOptions(tabs);
    frame.tabs->setCurrentIndex(0);
    frame.tabs->setCursor(Qt::PointingHandCursor);
    markNotAnEdit(frame.tabs);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(20, 12, 20, 0);
    tabRow->addWidget(frame.tabs);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);

    frame.pages = new QStackedWidget;
    frame.pages->setMinimumHeight(pageHeight);
    // Tab i shows page i, so the caller must add its pages in the order of `tabs`. The stack
    // starts on the first page added, which matches the index 0 set above.
    QObject::connect(frame.tabs, &SegmentedControl::activated, frame.pages, &QStackedWidget::setCurrentIndex);
    layout->addWidget(frame.pages, 1);

    frame.banner = new ErrorBanner(source);
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(20, 0, 20, 0);
    bannerRow->addWidget(frame.banner);
    layout->addLayout(bannerRow);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    frame.issue = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    frame.issue->setObjectName(QStringLiteral("issue"));
    frame.issue->setTextFormat(Qt::PlainText);
    frame.issue->setWordWrap(true);
    footer->addWidget(frame.issue, 1);
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
    // A dialog's buttons are auto-default, so with the focus on Cancel, Return would press it;
    // this leaves Return to the save button.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    frame.save = new QPushButton(saveLabel);
    frame.save->setObjectName(QStringLiteral("save"));
    frame.save->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(frame.save);
    layout->addLayout(footer);
    return frame;
}

} // namespace Pelorin
