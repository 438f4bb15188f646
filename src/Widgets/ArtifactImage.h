#pragma once
// A runner artifact image (a screenshot of a run): fitted to the width offered and at most
// `maxHeight` high, with "Open in Browser" and, for a local file, "Show in Folder" in its context
// menu. While it loads, and when it cannot be had, a placeholder says so (with why, when it
// failed); a failed fetch of a local path shows the file from disk. Without a path it is hidden and takes no
// space.
#include "Widgets/ArtifactImageModel.h"

#include <QWidget>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;

namespace Pelorin {

class BusyIndicator;

class ArtifactImage : public QWidget
{
    Q_OBJECT
public:
    ArtifactImage(RunnerSupervisor &supervisor, const std::optional<QString> &path,
        std::optional<int> maxHeight = std::nullopt, QWidget *parent = nullptr);

    void setPath(const std::optional<QString> &path);
    ArtifactImageModel &model() { return m_model; }
    // The placeholder's text ("Loading…", "Screenshot unavailable"); empty while an image shows.
    QString placeholderText() const;
    // The context menu of a fetched image; nothing otherwise. The caller owns it.
    QMenu *makeContextMenu();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void refresh();
    bool showsImage() const;
    QString placeholderSymbol() const;
    // The height the failure's reason and its Try Again take under the placeholder's text, with
    // the space above each; 0 while none shows.
    int failureHeight() const;

    ArtifactImageModel m_model;
    std::optional<int> m_maxHeight;
    bool m_hiddenForNoPath = false;
    BusyIndicator *m_spinner;
    QLabel *m_reason;
    QPushButton *m_again;
};

} // namespace Pelorin
