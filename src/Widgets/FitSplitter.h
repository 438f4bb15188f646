#pragma once
// A splitter whose panes stand side by side while they fit there at their minimum widths, and one
// above the other when they do not (a page beside the agent in the smallest window), so no pane is
// pushed past the splitter's edge and cut. Stacked, the panes share the height equally and span the
// width whatever their maximum widths; side by side again, they get back the widths and maximums
// they had there. Used in place of a horizontal QSplitter; the stretch factors hold both ways.
#include <QSplitter>

namespace Pelorin {

class FitSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit FitSplitter(QWidget *parent = nullptr);

    // The width the shown panes need side by side: their minimums and the handles between them.
    int sideBySideWidth() const;

    // As narrow as the widest pane: narrower than side by side, the panes stack.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QList<int> m_sideBySide; // the panes' widths when they last stood side by side
    QList<int> m_widest; // the panes' maximum widths there
    bool m_fitting = false;
};

} // namespace Pelorin
