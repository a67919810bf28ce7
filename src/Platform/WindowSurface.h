#pragma once

class QBackingStore;
class QSize;
class QWindow;

// The memory a window's frames are painted into.
namespace WindowSurface {

// Makes the memory of a window's first frame, `size` large, ready on a worker while the window waits to
// be exposed: the first paint would otherwise stop at each page it is the first to touch. Called once
// the window is shown; the worker is waited for when the exposure comes, before the paint. Nothing
// where the system has no way to.
void prepare(QWindow& window, QBackingStore& store, QSize size);

} // namespace WindowSurface
