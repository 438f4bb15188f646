#pragma once
// Pickers of outside names (webapps, projects, runs, workflows, log sources): a combo box that
// grew to its longest name pushed a page wider than its window, or squeezed the search field beside
// it to "S…".
class QComboBox;

namespace Pelorin {

// `box` as wide as about `characters` characters whatever names it holds, its chosen name cut to
// that and shown whole as its tooltip (unless it was given one); the list it opens shows each name.
void fitNamePicker(QComboBox *box, int characters = 24);

} // namespace Pelorin
