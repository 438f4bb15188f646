#pragma once
// The item roles the testing pages' tables carry and TestingCellDelegate paints: a spinner, a tint,
// a capsule, a pin, a second line. Texts stay in Qt::DisplayRole, plain.
#include <QtCore/qnamespace.h>

namespace Pelorin {

namespace TestingRoles {
enum : int {
    Id = Qt::UserRole + 1,
    Busy, // a spinner leads the cell
    Tint, // a NamedColor (int) for a capsule or text, when the cell has one
    Detail, // a second line (a project's description)
    Pinned,
    Archived,
    Sparkle, // an AI-generated run
    Faint, // the text in the tertiary colour
    Capsule, // the text on a capsule of its tint
};
} // namespace TestingRoles

} // namespace Pelorin
