#pragma once
// Read-only plain text the user can select, wrapped onto as many lines as it needs at the width it
// is given: at word boundaries, and anywhere inside a word wider than that width, so a long token
// or a line without spaces never widens its pane. As tall as its lines; no scroll bars of its own.
// It shows the start of a text past OutsideText::detailLimit characters or detailLines lines.
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "Widgets/ChatText.h"

namespace Pelorin {

class WrappedText : public ChatText
{
    Q_OBJECT
public:
    explicit WrappedText(const ShownText &text = {}, QWidget *parent = nullptr);

    // The whole text as it came, or a form of ours: its start shows.
    void setText(const Outside &text) { setWhole(text.wire()); }
    void setText(const ShownText &text) { setWhole(text); }
    // The whole text, as given (to copy).
    QString text() const { return m_text; }

private:
    void setWhole(const QString &text);

    QString m_text;
};

} // namespace Pelorin
