#pragma once
// A generated text a testing page shows in its text sheet (TestingTextSheet). Plain value.
#include "Shared/Outside.h"
#include "Shared/ShownText.h"

#include <QString>
#include <QUuid>

namespace Pelorin {

// What a page holds to present the sheet; a fresh id for every item.
struct TestingTextItem
{
    QUuid id = QUuid::createUuid();
    ShownText title; // ours, or a sentence around an outside name
    Outside text; // as the runner wrote it: shown by its start, copied and saved whole
    QString filename;
};

} // namespace Pelorin
