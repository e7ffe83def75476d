/*
 * Reports a task that finir stopped waiting for, with the caller's file and line.
 */
#include "Finir.h"

#include <QtGlobal>

namespace Tessolin::Tests::Detail {

void signalerNonFinie(std::chrono::milliseconds delai, const std::source_location &appel)
{
    qWarning("%s:%u: the task had not ended after %lld ms", appel.file_name(), appel.line(),
             static_cast<long long>(delai.count()));
}

} // namespace Tessolin::Tests::Detail
