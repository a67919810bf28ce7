#pragma once

#include "Stores/Reversal.h"

#include <functional>

class QObject;

// How a feature gives its answer.
using UndoAnswer = std::function<void(Reversal)>;

// A feature that reverses the changes of one kind it made, for the journal. Called on the main thread;
// answers there exactly once, at once or later. An answer due after `context` is gone is dropped.
template <class Change>
class UndoHandler {
public:
    virtual void undo(const Change& change, const QObject* context, UndoAnswer answer) = 0;

protected:
    ~UndoHandler() = default;
};
