/*
 * Ties the model to a search field, a topic list and a text browser. Input goes to the model, and
 * the model's signals come back to refill the list or redraw the article. m_shown, m_shownTopic
 * and m_shownHighlight record what is on screen, so renderArticle can tell a new topic from a mere
 * change of highlight. Copy buttons are widgets laid over the text and paired with the code blocks
 * by index.
 */
#include "Documentation/DocumentationView.h"

#include "Documentation/DocumentationModel.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr int idRole = Qt::UserRole + 1;
// 760 for the text plus 32 on both sides, the horizontalPadding of ArticleDocument.cpp; the two
// must change together.
constexpr int articleWidth = 760 + 2 * 32;

} // namespace

DocumentationView::DocumentationView(DocumentationModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search docs"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(260);
    m_webDocs
        = new QPushButton(Icons::get(QStringLiteral("arrow.up.right.square")), tr("API Docs on the Web"));
    m_webDocs->setToolTip(tr("Open the Pelorin Cloud API docs in your browser"));

    QHBoxLayout *bar = pageHeader(ShownText::ours(tr("Documentation")), m_subtitle, { m_search, m_webDocs });

    m_items = new QStandardItemModel(this);
    m_list = new QListView;
    m_list->setModel(m_items);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumWidth(180);
    m_list->setMaximumWidth(280);
    m_list->setSpacing(1);
    navRowPointer(m_list);
    // Lies directly on the viewport without a layout, so eventFilter gives it its size.
    m_noMatches = new EmptyLine(ShownText::ours(tr("No matches")), 1.0, m_list->viewport());
    m_noMatches->setAlignment(Qt::AlignCenter);
    m_noMatches->setForegroundRole(QPalette::PlaceholderText);
    m_noMatches->hide();
    m_list->viewport()->installEventFilter(this);

    m_article = new QTextBrowser;
    // Clicked links are reported through anchorClicked to open(), instead of the browser loading
    // them in place of the article.
    m_article->setOpenLinks(false);
    m_article->setFrameShape(QFrame::NoFrame);
    m_article->setMinimumWidth(420);
    // A bar that is there at all times keeps the viewport width, and with it the line wrap, the
    // same for short and long articles.
    m_article->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_article->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_article->viewport()->installEventFilter(this);

    pageWithSplit(this, bar, m_list, m_article, 210);

    // setQuery returns early on an unchanged text, which ends the loop when queryChanged writes
    // the query back into the field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.setQuery(text); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &index) {
            if (index.isValid())
                m_model.setTopicID(index.data(idRole).toString());
        });
    connect(m_webDocs, &QPushButton::clicked, this, [this] {
        if (const auto url = m_model.webDocsURL())
            open(*url);
    });
    connect(m_article, &QTextBrowser::anchorClicked, this, &DocumentationView::open);
    connect(m_article->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &DocumentationView::placeCopyButtons);
    connect(m_article->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        &DocumentationView::placeCopyButtons);
    // Tied to the layout of this one document. Articles are built into the same document, so the
    // connection holds from topic to topic.
    connect(m_article->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &DocumentationView::placeCopyButtons);

    connect(&m_model, &DocumentationModel::resultsChanged, this, &DocumentationView::rebuildList);
    connect(&m_model, &DocumentationModel::topicChanged, this, [this] {
        selectCurrentRow();
        renderArticle();
    });
    connect(&m_model, &DocumentationModel::queryChanged, this, [this] {
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
        renderArticle();
    });

    m_search->setText(m_model.query());
    rebuildList();
    renderArticle();
}

void DocumentationView::rebuildList()
{
    const QSignalBlocker block(m_list->selectionModel());
    m_items->clear();
    for (const DocTopic *topic : m_model.results()) {
        auto *item = new QStandardItem(Icons::get(topic->symbol), topic->title);
        item->setData(topic->id, idRole);
        m_items->appendRow(item);
    }
    m_noMatches->setVisible(m_model.results().isEmpty());
    selectCurrentRow();
}

void DocumentationView::selectCurrentRow()
{
    // Keeps a row set by code from reaching setTopicID as if the user had chosen it. Called from
    // rebuildList, the inner blocker restores the blocked state of the outer one.
    const QSignalBlocker block(m_list->selectionModel());
    const QString id = m_model.hasKnownTopic() ? m_model.topicID() : QString();
    for (int row = 0; row < m_items->rowCount(); ++row) {
        const QModelIndex index = m_items->index(row, 0);
        if (!id.isEmpty() && index.data(idRole).toString() == id) {
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    m_list->selectionModel()->clearSelection();
    // The current index is dropped along with the selection; otherwise a click on the row that was
    // current before would not count as a change.
    m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void DocumentationView::renderArticle()
{
    const DocTopic &topic = m_model.currentTopic();
    // A search that finds nothing shows no article: the one shown before is not among its results.
    if (m_model.results().isEmpty()) {
        m_subtitle->clear();
        // The buttons go before the document is cleared. Clearing can trigger placeCopyButtons
        // while m_shown still points to destroyed frames, and with no buttons its loop does not
        // touch them. The rebuild further down keeps the same order.
        qDeleteAll(m_copyButtons);
        m_copyButtons.clear();
        m_article->clear();
        m_shown = {};
        // Forgetting the topic makes the next search with results build the article again, even
        // for the same topic.
        m_shownTopic.clear();
        m_shownHighlight.clear();
        return;
    }
    const QString highlight = m_model.highlight();
    if (topic.id == m_shownTopic) {
        if (highlight != m_shownHighlight) {
            m_shownHighlight = highlight;
            applyHighlight();
        }
        return;
    }
    setHeaderText(m_subtitle, ShownText::ours(topic.title)); // our built-in topics

    qDeleteAll(m_copyButtons);
    m_copyButtons.clear();
    const ArticleStyle style { font(), palette(), devicePixelRatioF() };
    m_shown = ArticleDocument::build(*m_article->document(), DocArticle::parse(topic.markdown), style);
    for (const ArticleCodeBlock &block : std::as_const(m_shown.codeBlocks)) {
        auto *copy = new QToolButton(m_article->viewport());
        copy->setIcon(Icons::get(QStringLiteral("doc.on.doc")));
        if (copy->icon().isNull())
            copy->setText(tr("Copy"));
        copy->setToolTip(tr("Copy"));
        copy->setAutoRaise(true);
        // The lambda holds its own copy of the text, so a click does not depend on m_shown.
        const QString text = block.text;
        connect(copy, &QToolButton::clicked, this, [text] { QGuiApplication::clipboard()->setText(text); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        copy->show();
        m_copyButtons.append(copy);
    }
    m_shownTopic = topic.id;
    m_shownHighlight = highlight;
    m_article->verticalScrollBar()->setValue(0);
    applyHighlight();
    placeCopyButtons();
}

// Marks are painted over the document rather than written into it, so a keystroke costs a repaint,
// not a new layout.
void DocumentationView::applyHighlight()
{
    QList<QTextEdit::ExtraSelection> marks;
    const QTextCharFormat format = ArticleDocument::highlightFormat();
    for (const auto &[start, length] : ArticleDocument::highlightRanges(m_shown, m_shownHighlight)) {
        QTextCursor cursor(m_article->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        marks.append({ cursor, format });
    }
    // Replaces the earlier marks as a whole, so an empty list removes them.
    m_article->setExtraSelections(marks);
}

void DocumentationView::placeCopyButtons()
{
    auto *layout = m_article->document()->documentLayout();
    const QPoint offset(m_article->horizontalScrollBar()->value(), m_article->verticalScrollBar()->value());
    for (qsizetype i = 0; i < m_copyButtons.size() && i < m_shown.codeBlocks.size(); ++i) {
        const QRectF frame = layout->frameBoundingRect(m_shown.codeBlocks[i].frame);
        QToolButton *button = m_copyButtons[i];
        button->adjustSize();
        // Frame coordinates count from the top of the document, so the scroll offset is taken off.
        // A frame with right edge 700 and top 900, a button 24 wide and a scroll of 850 give x =
        // 700 - 24 - 6 = 670 and y = 906 - 850 = 56.
        button->move(QPoint(int(frame.right()) - button->width() - 6, int(frame.top()) + 6) - offset);
    }
}

void DocumentationView::open(const QUrl &url)
{
    // Serves both article links and the web docs button. An address with another scheme, such as
    // mailto, or with none is ignored.
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return;
    if (openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(url);
}

void DocumentationView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // Fonts and colours are written into the document's formats, so the topic is forgotten to
        // force a full rebuild.
        m_shownTopic.clear();
        renderArticle();
    }
}

bool DocumentationView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_list->viewport())
            m_noMatches->setGeometry(m_list->viewport()->rect());
        if (watched == m_article->viewport()) {
            // A viewport 1000 wide wraps at 824, one 600 wide at 600. The new wrap can move the
            // code frames, so the buttons are placed afterwards.
            m_article->setLineWrapColumnOrWidth(std::min(m_article->viewport()->width(), articleWidth));
            placeCopyButtons();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_DocumentationView.cpp"
