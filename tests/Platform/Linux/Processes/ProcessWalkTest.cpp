#include "Platform/Linux/Processes/ProcessWalk.h"
#include "ProcFixture.h"

#include <gtest/gtest.h>

namespace {

// Processes of one program in one control group share what never changes while they run; another
// group, another program or a new process on an old pid gets its own.
TEST(ProcessWalkTest, ProcessesOfOneProgramInOneGroupShareTheirFixedFacts)
{
    ProcFixture fixture;
    const QString sleep = fixture.dir.filePath("sleep");
    const QString other = fixture.dir.filePath("other");
    const struct {
        int pid;
        QString program;
        QByteArray group;
    } processes[] = {
        {10, sleep, "0::/user.slice/user-0.slice/app.slice/a.scope\n"},
        {11, sleep, "0::/user.slice/user-0.slice/app.slice/a.scope\n"},
        {12, sleep, "0::/user.slice/user-0.slice/app.slice/b.scope\n"},
        {13, other, "0::/user.slice/user-0.slice/app.slice/a.scope\n"},
    };
    for (const auto& p : processes) {
        fixture.addProcess(p.pid, "sleep", 1000, 100);
        const QString dir = fixture.proc() + "/" + QString::number(p.pid);
        ProcFixture::write(dir + "/cgroup", p.group);
        QFile::link(p.program, dir + "/exe");
    }
    ProcessWalk walk(fixture.proc(), 0);
    const auto fixedOf = [](const ProcessWalk::Round& round, int32_t pid) {
        const ProcessWalk::Record* record = round.find(pid);
        return record ? record->fixed : nullptr;
    };

    const auto first = walk.walk(false);
    ASSERT_EQ(first->records.size(), 4u);
    ASSERT_NE(fixedOf(*first, 10), nullptr);
    EXPECT_EQ(fixedOf(*first, 10), fixedOf(*first, 11));
    EXPECT_NE(fixedOf(*first, 10), fixedOf(*first, 12)) << "another control group";
    EXPECT_NE(fixedOf(*first, 10), fixedOf(*first, 13)) << "another program";
    EXPECT_EQ(fixedOf(*first, 13)->executable, other);
    EXPECT_EQ(fixedOf(*first, 12)->cgroup, "/user.slice/user-0.slice/app.slice/b.scope");

    // Pid 11 runs another program now: its facts are read again, the others' kept.
    QFile::remove(fixture.proc() + "/11/exe");
    QFile::link(other, fixture.proc() + "/11/exe");
    fixture.addProcess(11, "sleep", 1000, 200);
    const auto second = walk.walk(false);
    EXPECT_EQ(fixedOf(*second, 10), fixedOf(*first, 10));
    EXPECT_EQ(fixedOf(*second, 11), fixedOf(*second, 13));
}

} // namespace
