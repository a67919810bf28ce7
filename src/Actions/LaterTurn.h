#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>
#include <utility>

// Takes a worker's answer in on a later turn of `context`'s event loop, and gives what `take` makes
// of it. Qt runs a continuation attached to work that has already ended inside the attaching call:
// the store that started the work would publish its end before its caller (a press, a page being
// shown) has seen it start.
template <typename T, typename Take>
auto takeOnLaterTurn(QFuture<T> work, QObject* context, Take take)
{
    using Made = std::invoke_result_t<Take&, T>;
    auto made = std::make_shared<QPromise<Made>>();
    made->start();
    work.then(context, [context, made, take = std::move(take)](T answer) mutable {
        QMetaObject::invokeMethod(
            context,
            [made, take = std::move(take), answer = std::move(answer)]() mutable {
                if constexpr (std::is_void_v<Made>)
                    take(std::move(answer));
                else
                    made->addResult(take(std::move(answer)));
                made->finish();
            },
            Qt::QueuedConnection);
    });
    return made->future();
}
