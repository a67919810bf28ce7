#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace LaterTurn {

// What the work answered: its value, or none when the work threw or never ran.
template <typename T>
std::optional<T> answerOf(QFuture<T> done)
{
    if (done.resultCount() == 0)
        return std::nullopt;
    try {
        if constexpr (std::is_copy_constructible_v<T>)
            return done.result();
        else
            return done.takeResult();
    } catch (...) {
        return std::nullopt;
    }
}

// `take` is given an optional, empty when the work failed, when it takes one; else the answer itself.
template <typename T, typename Take>
constexpr bool takesFailure = std::is_invocable_v<Take&, std::optional<T>>;

template <typename T, typename Take>
struct Made {
    using type = std::invoke_result_t<Take&, std::conditional_t<takesFailure<T, Take>, std::optional<T>, T>>;
};
template <typename Take>
struct Made<void, Take> {
    using type = std::invoke_result_t<Take&>;
};

} // namespace LaterTurn

// Takes a worker's answer in on a later turn of `context`'s event loop, and gives what `take` makes
// of it. Qt runs a continuation attached to work that has already ended inside the attaching call:
// the store that started the work would publish its end before its caller (a press, a page being
// shown) has seen it start. The answer waits in a watcher that is the context's child: once the
// context has ended, nothing is taken in, and the worker, which holds no pointer to it, never
// reaches it. `take` gets the answer; when it takes an optional instead, work that threw (or
// never ran) is taken in as an empty one, otherwise it is not taken in at all.
template <typename T, typename Take>
auto takeOnLaterTurn(QFuture<T> work, QObject* context, Take take)
{
    using Made = typename LaterTurn::Made<T, Take>::type;
    auto made = std::make_shared<QPromise<Made>>();
    made->start();
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, made, take = std::move(take)]() mutable {
                         watcher->deleteLater();
                         const auto give = [&](auto&&... answer) {
                             if constexpr (std::is_void_v<Made>)
                                 take(std::forward<decltype(answer)>(answer)...);
                             else
                                 made->addResult(take(std::forward<decltype(answer)>(answer)...));
                         };
                         const QFuture<T> done = watcher->future();
                         if constexpr (std::is_void_v<T>) {
                             if (!done.isCanceled())
                                 give();
                         } else if constexpr (LaterTurn::takesFailure<T, Take>) {
                             give(LaterTurn::answerOf(done));
                         } else if (std::optional<T> answer = LaterTurn::answerOf(done)) {
                             give(std::move(*answer));
                         }
                         made->finish();
                     });
    // Set after the connection: an answer already there is delivered through the watcher's own
    // posted events, on a later turn.
    watcher->setFuture(std::move(work));
    return made->future();
}

// The same for a context known as const (the callers of the platform's asynchronous calls).
template <typename T, typename Take>
auto takeOnLaterTurn(QFuture<T> work, const QObject* context, Take take)
{
    return takeOnLaterTurn(std::move(work), const_cast<QObject*>(context), std::move(take));
}
