#pragma once

#include <functional>

// A picture's rows (or columns) worked on in bands at once: the calling thread and those of the shared
// pool free at that moment take the bands. A band is at least `minimum` lines; few lines stay on the
// calling thread. Nothing queued is waited for, so the pool's own jobs may split their work too. The
// work must touch only its own lines.
namespace Bands {

void split(int lines, int minimum, const std::function<void(int first, int end)>& work);

} // namespace Bands
