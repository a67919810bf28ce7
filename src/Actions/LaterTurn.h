#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>

#include <utility>

// Takes a worker's answer in on a later turn of `context`'s event loop. Qt runs a continuation
// attached to work that has already ended inside the attaching call: the store that started the
// work would publish its end before its caller (a press, a page being shown) has seen it start.
template <typename T, typename Take>
void takeOnLaterTurn(QFuture<T> work, QObject* context, Take take)
{
    work.then(context, [context, take = std::move(take)](T answer) mutable {
        QMetaObject::invokeMethod(
            context, [take = std::move(take), answer = std::move(answer)]() mutable { take(std::move(answer)); },
            Qt::QueuedConnection);
    });
}
