#pragma once
// The text of a reply's text or reasoning part. Copies share one buffer that only ever grows at its
// end: each copy keeps its own length, and the characters below any copy's length never change. So
// a streaming text is published without being copied, and a reader tells that a newer copy goes on
// from the one it shows by identity, in constant time. Compares by its characters; any thread.
//
//   AgentText shown = live;         // shares the buffer
//   live.append(u"more");           // writes past every copy's end, or copies when it cannot
//   live.startsWith(shown, n);      // true without reading the characters
#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>

namespace Pelorin {

class AgentText
{
public:
    AgentText() = default;
    AgentText(QStringView text);
    AgentText(const QString &text)
        : AgentText(QStringView(text))
    { }

    qsizetype size() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    QStringView view() const noexcept;
    QString toString() const { return view().toString(); }

    void append(QStringView more);
    // Whether the first `length` characters of this text are those of `other` (false when either is
    // shorter than that). Only copies of different buffers read their characters.
    bool startsWith(const AgentText &other, qsizetype length) const;

    friend bool operator==(const AgentText &a, const AgentText &b);

private:
    struct Buffer
    {
        explicit Buffer(qsizetype capacity);
        const qsizetype capacity;
        // The end of the longest copy: only the copy that ends here may write on in place.
        std::atomic<qsizetype> used { 0 };
        std::unique_ptr<char16_t[]> data;
    };

    std::shared_ptr<Buffer> m_buffer;
    qsizetype m_size = 0;
};

} // namespace Pelorin
