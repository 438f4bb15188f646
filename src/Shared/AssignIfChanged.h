#pragma once
// The setter of an observed member: stores the value and reports whether it differed, so the
// owner notifies only on a real change.
//
//   void Model::setNotice(std::optional<QString> notice)
//   {
//       if (assignIfChanged(m_notice, std::move(notice)))
//           Q_EMIT noticeChanged();
//   }
#include <utility>

namespace Pelorin {

template<typename T, typename U> [[nodiscard]] bool assignIfChanged(T &member, U &&value)
{
    if (member == value)
        return false;
    member = std::forward<U>(value);
    return true;
}

} // namespace Pelorin
