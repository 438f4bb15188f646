#include "Widgets/PlainMessageBox.h"

#include "Shared/OutsideText.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Past these a box would outgrow the screen: the label shows the beginning, the details the whole.
constexpr qsizetype shownCharacters = 1200;
constexpr qsizetype shownLines = 16;

QString shownPart(const QString &text)
{
    qsizetype lineBreaks = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'\n' || ++lineBreaks < shownLines)
            continue;
        const QStringView lines = QStringView(text).first(i);
        // One ellipsis, whichever limit cut the text.
        if (lines.size() > shownCharacters)
            return OutsideText::elided(lines, shownCharacters);
        return lines.toString() + u'…';
    }
    return OutsideText::elided(text, shownCharacters);
}

} // namespace

void setPlainInformativeText(QMessageBox *box, const QString &text)
{
    const QString shown = shownPart(text);
    box->setInformativeText(shown);
    box->setDetailedText(shown == text ? QString() : text);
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
    }
    // Should a Qt release name its label otherwise, the text is still never read as markup.
    if (!found && !shown.isEmpty())
        box->setInformativeText(OutsideText::toolTip(shown));
}

QMessageBox *plainMessageBox(
    QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &detail)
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
