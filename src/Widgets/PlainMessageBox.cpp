#include "Widgets/PlainMessageBox.h"

#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// About this many characters to a line of the informative text before it wraps.
constexpr int lineCharacters = 60;

// Qt makes a box as wide as its main text and wraps the informative text at that width: a short
// question over a sentence of detail took three lines or more in a narrow box. A spacer under the
// informative text widens the box to that text on one line, up to lineCharacters, where it wraps.
// The box builds its layout anew on some changes of its texts: the spacer is found or added again.
void suitWidthToText(QMessageBox *box, QLabel *informative, const QString &shown)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    const int index = grid ? grid->indexOf(informative) : -1;
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const QFontMetrics metrics(informative->font());
    int longest = 0;
    for (const QString &line : shown.split(u'\n'))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // A little more than the text: the label's layout wraps a line as wide as it, to the pixel.
    const int width
        = std::min(longest + 2 * metrics.averageCharWidth(), lineCharacters * metrics.averageCharWidth());
    QSpacerItem *spacer = nullptr;
    for (int i = 0; i < grid->count() && !spacer; ++i) {
        if (grid->itemAt(i)->spacerItem() && grid->itemAt(i)->spacerItem()->sizeHint().height() == 0)
            spacer = grid->itemAt(i)->spacerItem();
    }
    if (!spacer) {
        spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        grid->addItem(spacer, grid->rowCount(), column, 1, columnSpan);
    }
    spacer->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->invalidate();
}

// The whole text of a box whose details are cut, for its Copy.
constexpr char wholeText[] = "pelorinWholeText";

// The box's Copy (Ctrl+C) copies its own texts; with a detail cut to what its view lays out in time,
// this puts the whole text there instead.
class WholeCopy : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || event->type() != QEvent::KeyPress
            || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
            return false;
        const QString whole = box->property(wholeText).toString();
        if (whole.isEmpty())
            return false;
        QGuiApplication::clipboard()->setText(box->text() + u"\n\n"_s + whole);
        return true;
    }
};

} // namespace

namespace {

void setInformative(QMessageBox *box, const QString &text)
{
    // Past the shown part a box would outgrow the screen: the label shows the beginning, the
    // details the whole.
    const QString shown = OutsideText::shownPart(text);
    box->setInformativeText(OutsideText::shownWrapped(text));
    // The details show as much as their view lays out at once (a megabyte held the window a tenth of
    // a second at each opening); Copy still copies the whole.
    const QString detail = shown == text
        ? QString()
        : OutsideText::shownPart(text, OutsideText::detailLimit, OutsideText::detailLines);
    box->setDetailedText(detail);
    if (!box->property(wholeText).isValid())
        box->installEventFilter(new WholeCopy(box));
    box->setProperty(wholeText, detail == text ? QString() : text);
    // The label is made by setInformativeText; a replaced one may still wait for its deletion.
    // The main label opens links too, though plain text has none.
    bool found = false;
    for (QLabel *label : box->findChildren<QLabel *>()) {
        const bool informative = label->objectName() == u"qt_msgbox_informativelabel"_s;
        if (!informative && label->objectName() != u"qt_msgbox_label"_s)
            continue;
        found = found || informative;
        label->setOpenExternalLinks(false);
        label->setTextFormat(Qt::PlainText);
        if (informative && !shown.isEmpty())
            suitWidthToText(box, label, shown);
    }
    // Should a Qt release name its label otherwise, the text is still never read as markup.
    if (!found && !shown.isEmpty())
        box->setInformativeText(OutsideText::toolTip(shown));
}

} // namespace

void setPlainInformativeText(QMessageBox *box, const ShownText &text)
{
    setInformative(box, text);
}

void setPlainInformativeText(QMessageBox *box, const Outside &text)
{
    setInformative(box, text.wire());
}

QMessageBox *plainMessageBox(
    QWidget *parent, QMessageBox::Icon icon, const ShownText &text, const ShownText &detail)
{
    auto *box = new QMessageBox(parent);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    setPlainInformativeText(box, detail);
    return box;
}

} // namespace Pelorin
