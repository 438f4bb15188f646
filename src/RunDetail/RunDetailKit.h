#pragma once
// Small pieces the run detail's views share: the content-unavailable view, tinted banner rows,
// caption and secondary labels, and the default desktop hooks. Main thread.
#include "Shared/ShownText.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace Pelorin {

// What the views hand to the desktop; tests record them instead.
struct RunDetailViewHooks
{
    std::function<void(const QUrl &)> openUrl; // QDesktopServices::openUrl when empty
    std::function<void(const QString &path)> reveal; // the file manager (else the folder) when empty
    // Fills the empty hooks with the desktop's.
    RunDetailViewHooks withDefaults() const;
};

namespace RunDetailKit {

// A symbol, a title and a description, centred, at least `minHeight` high.
QWidget *unavailable(const QString &symbol, const ShownText &title, const ShownText &description = {},
    int minHeight = 200, QWidget *parent = nullptr);
// A plain-text label in the secondary colour, optionally at caption size.
QLabel *secondary(const QString &text = {}, bool caption = false);
QLabel *caption(const QString &text = {}, bool semibold = false);
// A label showing a symbol at `size` in a named colour read at paint time.
QLabel *symbolLabel(const QString &symbol, std::function<QColor()> tint, int size = 16);
// Replaces the clipboard's content with plain text.
void copyToClipboard(const QString &text);

} // namespace RunDetailKit

// A row on a rounded tint of one colour (radius 8), the look of the header's banners.
class RunDetailBanner : public QWidget
{
    Q_OBJECT
public:
    RunDetailBanner(std::function<QColor()> tint, double opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<QColor()> m_tint;
    double m_opacity;
};

} // namespace Pelorin
