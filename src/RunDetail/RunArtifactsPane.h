#pragma once
// The Artifacts tab: the run's screenshots as a grid of thumbnails (the first 200), each opening a
// larger sheet, and its other files as rows with Open and Reveal. A thumbnail is asked for only
// when its tile is painted. Nothing here opens or reveals outside the run's folder (RunArtifacts).
// Main thread.
#include "RunDetail/RunArtifacts.h"
#include "RunDetail/RunDetailKit.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QListView;
class QPushButton;
class QStandardItemModel;

namespace Pelorin {

class RunDetailModel;

// The zoom sheet of one screenshot.
class RunArtifactZoom : public QDialog
{
    Q_OBJECT
public:
    RunArtifactZoom(RunnerSupervisor &supervisor, const QString &path, std::function<void()> reveal,
        QWidget *parent = nullptr);
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *closeButton() const { return m_close; }

private:
    QPushButton *m_reveal;
    QPushButton *m_close;
};

class RunArtifactsPane : public QWidget
{
    Q_OBJECT
public:
    RunArtifactsPane(RunDetailModel &page, RunnerSupervisor &supervisor, RunDetailViewHooks hooks,
        QWidget *parent = nullptr);

    QWidget *emptyView() const { return m_empty; }
    QWidget *screenshotsCard() const { return m_screenshots; }
    QWidget *filesCard() const { return m_files; }
    QListView *grid() const { return m_grid; }
    QPushButton *showFolderButton() const { return m_showFolder; }
    RunArtifactZoom *zoom() const { return m_zoom; }
    RunThumbnails &thumbnails() { return m_thumbnails; }

    void openZoom(const QString &path);
    void open(const QString &path);
    void reveal(const QString &path);

private:
    void rebuild();
    void perform(const RunArtifacts::Action &action);

    RunDetailModel &m_page;
    RunnerSupervisor &m_supervisor;
    RunDetailViewHooks m_hooks;
    RunThumbnails m_thumbnails;
    QStandardItemModel *m_imageModel; // the caption shown, the path as Qt::UserRole
    QWidget *m_content = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_screenshots = nullptr;
    QWidget *m_files = nullptr;
    QListView *m_grid = nullptr;
    QPushButton *m_showFolder = nullptr;
    QPointer<RunArtifactZoom> m_zoom;
};

} // namespace Pelorin
