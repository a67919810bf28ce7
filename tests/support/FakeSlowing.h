/*
 * Plays a system that slows groups of processes and later gives their share back. A test places
 * processes in groups; prepare() then yields a record of the group's run and share, which slow()
 * and giveBack() take. Tables change at the moment of the call: hold delays only the replies, so
 * shares may already differ while an answer is still waiting.
 */
#pragma once

#include "Platform/Slowing.h"

#include <QPointer>

#include <map>
#include <set>
#include <vector>

// Groups as a table: each process belongs to one group (or none: unavailable). Answers come at once
// unless `hold` is set; held answers wait in `held` until release().
class FakeSlowing final : public Slowing {
public:
    std::map<std::pair<int32_t, uint64_t>, QString> groupOf; // process → group
    std::map<QString, QString> runs;                          // group → current run
    std::map<QString, uint64_t> shares;                       // group → share in force (absent: not set)
    std::set<QString> refuseSlow;
    std::set<QString> slowLeftUnsettled; // the low share is taken, but neither in force nor put back
    std::set<QString> refuseGiveBack;
    bool hold = false;

    struct Call {
        enum Kind { prepare, slow, giveBack } kind;
        QString group;
        bool operator==(const Call&) const = default;
    };
    // Every call is logged, refused ones included; prepare() for an unplaced process logs an empty
    // group.
    std::vector<Call> calls;

    void place(const ProcessKey& p, const QString& group, std::optional<uint64_t> share = std::nullopt)
    {
        groupOf[{p.pid, p.start}] = group;
        if (!runs.contains(group))
            runs[group] = group + QStringLiteral("-run1");
        // Without a share, one set earlier for the group stays in force.
        if (share)
            shares[group] = *share;
    }
    [[nodiscard]] std::optional<uint64_t> share(const QString& group) const
    {
        const auto it = shares.find(group);
        return it == shares.end() ? std::nullopt : std::optional<uint64_t>(it->second);
    }
    // Answers every held call, in the order they were made.
    void release()
    {
        // The list is emptied before any answer runs, because an answer may make new calls. With
        // hold still set, those wait for the next release().
        auto pending = std::move(m_held);
        m_held.clear();
        for (auto& answer : pending)
            answer();
    }
    [[nodiscard]] size_t heldCount() const { return m_held.size(); }

    void prepare(const ProcessKey& process, const QObject* context, Prepared done) override
    {
        const auto it = groupOf.find({process.pid, process.start});
        const QString group = it == groupOf.end() ? QString() : it->second;
        calls.push_back({Call::prepare, group});
        std::optional<Record> record;
        if (!group.isEmpty()) {
            const auto first = m_slowed.find(group);
            // A group already slowed gives back its first record, not its present share. With a
            // share of 100 slowed to 1, a second prepare() still reports 100, so the original can
            // be restored.
            record = first != m_slowed.end() ? first->second : Record{group, runs[group], share(group)};
        }
        answer(context, [done, record] { done(record, record ? Outcome::done : Outcome::unavailable); });
    }
    void slow(const Record& record, const QObject* context, Answer done) override
    {
        calls.push_back({Call::slow, record.group});
        Outcome outcome = Outcome::failed;
        // A record from another run fails and changes nothing.
        if (!refuseSlow.contains(record.group) && runs[record.group] == record.run) {
            shares[record.group] = 1;
            // emplace() keeps an existing record, so slowing twice does not lose the first one.
            m_slowed.emplace(record.group, record);
            // Even when the answer is leftSlowed, the share reads 1 and the record is kept.
            outcome = slowLeftUnsettled.contains(record.group) ? Outcome::leftSlowed : Outcome::done;
        }
        answer(context, [done, outcome] { done(outcome); });
    }
    void giveBack(const Record& record, const QObject* context, Answer done) override
    {
        calls.push_back({Call::giveBack, record.group});
        Outcome outcome = Outcome::done;
        // A refusal keeps both the low share and the record, so a later giveBack() can still
        // succeed.
        if (refuseGiveBack.contains(record.group))
            outcome = Outcome::failed;
        else if (runs[record.group] == record.run) {
            // A group that had no share goes back to having none, rather than to a number. If the
            // run has changed, this branch is skipped: the answer is done and the share stays
            // untouched.
            if (record.share)
                shares[record.group] = *record.share;
            else
                shares.erase(record.group);
            m_slowed.erase(record.group);
        }
        answer(context, [done, outcome] { done(outcome); });
    }

private:
    void answer(const QObject* context, std::function<void()> reply)
    {
        // The reply is dropped if the context object is destroyed before release(), and also if
        // the context is null.
        QPointer<const QObject> alive(context);
        auto guarded = [alive, reply = std::move(reply)] {
            if (alive)
                reply();
        };
        if (hold)
            m_held.push_back(std::move(guarded));
        else
            guarded();
    }

    std::map<QString, Record> m_slowed;
    std::vector<std::function<void()>> m_held;
};
