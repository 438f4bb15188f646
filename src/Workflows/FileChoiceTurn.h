#pragma once
// Saves that choose a library file take turns, across libraries: each lists the folder and
// writes its file in its turn, so the next one lists what it wrote. A waiting save resumes on a
// later turn of the event loop. The turn is held from the end of the wait until release() or the
// end of its holder. Main thread only.
//
//   FileChoiceTurn turn;
//   FileChoiceTurn::Wait wait = turn.wait(); // named: see Gcc12Coroutines.h; QCoro copies what it awaits
//   co_await wait;
#include <coroutine>
#include <deque>

namespace Pelorin {

class FileChoiceTurn
{
public:
    struct Wait
    {
        FileChoiceTurn *turn;
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const;
    };

    FileChoiceTurn() = default;
    FileChoiceTurn(const FileChoiceTurn &) = delete;
    FileChoiceTurn &operator=(const FileChoiceTurn &) = delete;
    ~FileChoiceTurn() { release(); }

    Wait wait() { return Wait { this }; }

    // Hands the turn to the next waiting save. Safe to call repeatedly.
    void release();

private:
    struct Queue
    {
        bool busy = false; // a save holds the turn, or it was handed to one that resumes soon
        std::deque<std::coroutine_handle<>> waiting;
    };
    static Queue &queue();
    bool m_held = false;
};

} // namespace Pelorin
