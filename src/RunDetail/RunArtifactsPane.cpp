/*
 * Shows a run's artifacts in one scrolling column and acts on clicks in it. rebuild() remakes the
 * cards whenever the page's artifacts change, splitting the list into a screenshot grid and file
 * rows. The grid's delegate asks for thumbnails while it paints, and a finished thumbnail only
 * repaints the viewport, so images arrive without a rebuild. Clicks on the file rows and in the
 * zoom sheet reach open() or reveal(), which obtain an Action, and perform() hands that to the
 * page's hooks.
 */
#include "RunDetail/RunArtifactsPane.h"

#include "RunDetail/RunDetailModel.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/OutsideText.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr int artifactsTileWidth = 240;
constexpr int artifactsTileHeight = 200;
constexpr int artifactsCaption = 20;

// A tile: the thumbnail (asked for now, as it is painted) and the file name under it.
class ArtifactsTileDelegate : public QStyledItemDelegate
{
public:
    ArtifactsTileDelegate(RunThumbnails &thumbnails, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_thumbnails(thumbnails)
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // 200 for the picture, 20 for the caption and the 4 pixels paint() leaves between them:
        // 224 in all. A change to one of these has to be made in both methods.
        return { artifactsTileWidth, artifactsTileHeight + artifactsCaption + 4 };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The path is the key for the thumbnail; the display text is only the caption and may be
        // shared by files in different folders.
        const QString path = index.data(Qt::UserRole).toString();
        // The view uses one painter for its tiles, so hints, clip, font and pen are put back at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect box(option.rect.left(), option.rect.top(), option.rect.width(), artifactsTileHeight);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(box), 6, 6);
        // The first call for a path starts the load and returns a null image, so the tile draws
        // its placeholder until ready() causes another paint.
        const QImage image = m_thumbnails.image(path);
        if (!image.isNull()) {
            // Fits the whole picture in the box and centres it: 480x270 in a 240x200 box becomes
            // 240x135, with 32 pixels above it.
            const QSize fitted = image.size().scaled(box.size(), Qt::KeepAspectRatio);
            const QRect target(box.left() + (box.width() - fitted.width()) / 2,
                box.top() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
            painter->setClipPath(clip);
            painter->drawImage(target, image);
            // The caption lies below the box and would be cut away if the clip stayed on.
            painter->setClipping(false);
        } else {
            painter->fillPath(clip, Theme::withAlpha(Theme::quaternaryFill(), 0.4));
            // Asked after image(), because that call itself can mark a path as failed when it has
            // no address.
            const bool failed = m_thumbnails.failed(path);
            const QString symbol
                = failed ? QStringLiteral("photo.badge.exclamationmark") : QStringLiteral("photo");
            painter->drawPixmap(box.center().x() - 12, box.center().y() - 20,
                Icons::pixmap(symbol, 24, Theme::secondaryLabel(), painter->device()->devicePixelRatioF()));
            painter->setPen(Theme::secondaryLabel());
            painter->drawText(QRect(box.left(), box.center().y() + 8, box.width(), 20), Qt::AlignHCenter,
                failed ? QStringLiteral("Screenshot unavailable") : QStringLiteral("Loading…"));
        }
        QFont caption = option.font;
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        painter->setFont(caption);
        painter->setPen(Theme::secondaryLabel());
        const QRect text(option.rect.left(), box.bottom() + 4, option.rect.width(), artifactsCaption);
        // Cutting the middle keeps both the start of the name and its extension in view.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(caption).elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        painter->restore();
    }

private:
    RunThumbnails &m_thumbnails;
};

// The button is returned without a parent, so the caller has to put it in a layout or a card.
QPushButton *artifactsLink(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0 4px; }"));
    setPointer(button);
    return button;
}

} // namespace

RunArtifactZoom::RunArtifactZoom(
    RunnerSupervisor &supervisor, const QString &path, std::function<void()> reveal, QWidget *parent)
    : QDialog(parent)
    , m_reveal(new QPushButton(tr("Show in Folder")))
    , m_close(new QPushButton(tr("Close")))
{
    const QString name = RunArtifacts::fileName(Outside(path)).row();
    setWindowTitle(name);
    setMinimumSize(800, 560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *image = new ArtifactImage(supervisor, path);
    auto *imageBox = new QVBoxLayout;
    imageBox->setContentsMargins(12, 12, 12, 12);
    // The stretch gives the picture the spare height, while the row of buttons below keeps its
    // own.
    imageBox->addWidget(image, 1);
    column->addLayout(imageBox, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    QLabel *nameLabel = RunDetailKit::secondary(name);
    nameLabel->setFont(Theme::callout(font()));
    row->addWidget(nameLabel);
    row->addStretch(1);
    row->addWidget(m_reveal);
    row->addWidget(m_close);
    column->addLayout(row);
    // The callback is moved into the connection and lives as long as it does. An empty one leaves
    // the button without effect.
    connect(m_reveal, &QPushButton::clicked, this, [reveal = std::move(reveal)] {
        if (reveal)
            reveal();
    });
    // reject() also deletes the dialog when WA_DeleteOnClose is set, as openZoom() does.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

RunArtifactsPane::RunArtifactsPane(
    RunDetailModel &page, RunnerSupervisor &supervisor, RunDetailViewHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_supervisor(supervisor)
    , m_hooks(hooks.withDefaults())
    , m_thumbnails(supervisor)
    , m_imageModel(new QStandardItemModel(this))
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    scroll->setWidget(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    connect(&page, &RunDetailModel::artifactsChanged, this, &RunArtifactsPane::rebuild);
    // The signal's path isn't used: the whole viewport repaints, and each visible tile looks
    // itself up again. There is no grid while the run has no screenshots.
    connect(&m_thumbnails, &RunThumbnails::ready, this, [this] {
        if (m_grid)
            m_grid->viewport()->update();
    });
    // The page may hold artifacts already, and no signal would come for those.
    rebuild();
}

void RunArtifactsPane::rebuild()
{
    // The old layout has to go first, since a widget that has a layout doesn't accept another.
    // Deleting a layout leaves its widgets alive, so the direct children are deleted next and take
    // their own children with them.
    delete m_content->layout();
    for (QWidget *child : m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    // These pointed into the widgets just deleted. They are cleared before the early return below,
    // so the accessors give null for a card that isn't there.
    m_empty = m_screenshots = m_files = nullptr;
    m_grid = nullptr;
    m_showFolder = nullptr;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    const QList<Outside> &artifacts = m_page.artifacts();
    if (artifacts.isEmpty()) {
        m_empty = RunDetailKit::unavailable(QStringLiteral("photo.on.rectangle"),
            ShownText::ours(tr("No Artifacts")),
            ShownText::ours(tr("Screenshots and files the run saves appear here.")), 220);
        column->addWidget(m_empty);
        column->addStretch(1);
        return;
    }
    const QList<Outside> images = RunArtifacts::images(artifacts);
    const QList<Outside> files = RunArtifacts::files(artifacts);
    if (!images.isEmpty()) {
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        // Each tile's caption is made here, once: a tile paints often.
        m_imageModel->clear();
        // Only the tiles are limited: with 250 screenshots the title says 250, the grid holds 200
        // and the note under it tells of the difference.
        for (const Outside &path : images.mid(0, RunArtifacts::maxThumbnails)) {
            auto *item = new QStandardItem(RunArtifacts::fileName(path).row());
            item->setData(path.wire(), Qt::UserRole);
            item->setEditable(false);
            m_imageModel->appendRow(item);
        }
        m_grid = new QListView;
        m_grid->setViewMode(QListView::IconMode);
        m_grid->setResizeMode(QListView::Adjust);
        m_grid->setMovement(QListView::Static);
        m_grid->setUniformItemSizes(true);
        m_grid->setSpacing(6);
        m_grid->setFrameShape(QFrame::NoFrame);
        m_grid->setSelectionMode(QAbstractItemView::NoSelection);
        m_grid->setModel(m_imageModel);
        // A view doesn't own its delegate. With the grid as parent, the delegate goes when
        // rebuild() deletes the grid, while the item model belongs to the pane and is used again.
        m_grid->setItemDelegate(new ArtifactsTileDelegate(m_thumbnails, m_grid));
        m_grid->viewport()->setAutoFillBackground(false);
        // 240 pixels, enough for one 224 pixel row of tiles even when the pane is short.
        m_grid->setMinimumHeight(artifactsTileHeight + artifactsCaption + 20);
        navRowPointer(m_grid);
        connect(m_grid, &QListView::clicked, this,
            [this](const QModelIndex &index) { openZoom(index.data(Qt::UserRole).toString()); });
        bodyColumn->addWidget(m_grid);
        if (const std::optional<QString> note = RunArtifacts::overflowNote(images.size()))
            bodyColumn->addWidget(RunDetailKit::secondary(*note, true));
        m_showFolder = artifactsLink(tr("Show in Folder"));
        connect(m_showFolder, &QPushButton::clicked, this, [this] {
            // An id that isn't a plain folder name gives no folder, and the click does nothing.
            if (const auto folder = RunArtifacts::runFolder(RunnerEndpoint::pelorinHome(), m_page.runId()))
                m_hooks.reveal(*folder);
        });
        m_screenshots = new SectionCard(
            ShownText::ours(QStringLiteral("Screenshots (%1)").arg(images.size())), body, m_showFolder);
        column->addWidget(m_screenshots, 1);
    }
    if (!files.isEmpty()) {
        auto *body = new QWidget;
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const Outside &file : files) {
            // The buttons' lambdas copy this string, because they run long after the loop and
            // perhaps after the page's list has changed.
            const QString path = file.wire();
            auto *row = new QHBoxLayout;
            auto *icon = new QLabel;
            icon->setPixmap(
                Icons::pixmap(QStringLiteral("doc"), 16, Theme::secondaryLabel(), devicePixelRatioF()));
            auto *name = new QLabel;
            name->setTextFormat(Qt::PlainText);
            name->setFont(mono);
            const Outside shown = RunArtifacts::displayPath(file, m_page.runId());
            // The row shows the path without its run folder, cut to 520 pixels. The buttons still
            // act on the full path.
            name->setText(elidedShown(QFontMetrics(mono), shown.row(), Qt::ElideMiddle, 520));
            name->setToolTip(shown.toolTip());
            QPushButton *open = artifactsLink(tr("Open"));
            QPushButton *reveal = artifactsLink(tr("Reveal"));
            open->setObjectName(QStringLiteral("open"));
            reveal->setObjectName(QStringLiteral("reveal"));
            // The local buttons named open and reveal hide the methods of the same names, hence
            // this->.
            connect(open, &QPushButton::clicked, this, [this, path] { this->open(path); });
            connect(reveal, &QPushButton::clicked, this, [this, path] { this->reveal(path); });
            row->addWidget(icon);
            row->addWidget(name, 1);
            row->addWidget(open);
            row->addWidget(reveal);
            rows->addLayout(row);
        }
        m_files = new SectionCard(ShownText::ours(QStringLiteral("Files (%1)").arg(files.size())), body);
        column->addWidget(m_files);
    }
    // The screenshots card takes the spare height when there is one. Otherwise this stretch takes
    // it, which keeps the files card at the top instead of spread over the pane.
    column->addStretch(images.isEmpty() ? 1 : 0);
}

void RunArtifactsPane::openZoom(const QString &path)
{
    // One sheet at a time: closing the old one also deletes it, and the QPointer turns null once
    // that has happened.
    if (m_zoom)
        m_zoom->close();
    m_zoom = new RunArtifactZoom(
        m_supervisor, path, [this, path] { reveal(path); }, this);
    m_zoom->setAttribute(Qt::WA_DeleteOnClose);
    m_zoom->setWindowModality(Qt::WindowModal);
    // Returns at once, unlike exec(); the sheet then blocks only its own window until it is
    // closed.
    m_zoom->open();
}

void RunArtifactsPane::open(const QString &path)
{
    // The endpoint is read at each click, so an address that changed since the rows were built is
    // followed.
    perform(RunArtifacts::open(RunnerEndpoint::pelorinHome(), m_page.runId(), path, m_supervisor.endpoint()));
}

void RunArtifactsPane::reveal(const QString &path)
{
    perform(RunArtifacts::reveal(RunnerEndpoint::pelorinHome(), m_page.runId(), path));
}

// Each kind uses just one field of the action, the path or the address. Opening can end in Reveal
// too, so both methods share this switch.
void RunArtifactsPane::perform(const RunArtifacts::Action &action)
{
    switch (action.kind) {
    case RunArtifacts::Action::Kind::Nothing:
        break;
    case RunArtifacts::Action::Kind::OpenFile:
        m_hooks.openUrl(QUrl::fromLocalFile(action.path));
        break;
    case RunArtifacts::Action::Kind::Reveal:
        m_hooks.reveal(action.path);
        break;
    case RunArtifacts::Action::Kind::OpenUrl:
        m_hooks.openUrl(action.url);
        break;
    }
}

} // namespace Pelorin

#include "moc_RunArtifactsPane.cpp"
