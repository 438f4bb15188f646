#pragma once
// The item roles the testing pages' tables carry and TestingCellDelegate paints: a spinner, a tint,
// a capsule, a pin, a second line. Texts stay in Qt::DisplayRole, plain; a symbol name in
// Qt::DecorationRole leads the text (inside a capsule on one); Qt::TextAlignmentRole places a
// one-line text.
#include <QtCore/qnamespace.h>

namespace Pelorin {

namespace TestingRoles {
enum : int {
    Id = Qt::UserRole + 1,
    Busy, // a spinner leads the cell (follows the name in a Name cell)
    Tint, // a NamedColor (int) for a capsule or text, when the cell has one
    Detail, // a second line (a project's description)
    Pinned,
    Archived,
    Sparkle, // an AI-generated run
    Faint, // the text in the tertiary colour
    Capsule, // the text on a capsule of its tint
    Secondary, // the text in the secondary colour
    Monospaced, // the text in the monospaced callout font
    ElideHead, // a text too long loses its start, not its end (a folder)
    Name, // the row's name in medium weight, the Archived mark and the spinner after it
};
} // namespace TestingRoles

} // namespace Pelorin
