#pragma once
// A generated text a testing page shows in its text sheet (TestingTextSheet). Plain value.
#include <QString>
#include <QUuid>

namespace Pelorin {

// What a page holds to present the sheet; a fresh id for every item.
struct TestingTextItem
{
    QUuid id = QUuid::createUuid();
    QString title;
    QString text;
    QString filename;
};

} // namespace Pelorin
