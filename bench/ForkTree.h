#pragma once

#include <QProcess>

// Brings the machine to a number of processes for the length of a benchmark: a tree of idle
// processes the helper forks, ended with this object. A machine already past the number gets none.
class ForkTree {
public:
    explicit ForkTree(int machineProcesses);
    ~ForkTree();

    ForkTree(const ForkTree&) = delete;
    ForkTree& operator=(const ForkTree&) = delete;

    [[nodiscard]] bool isReady() const { return m_ready; }
    // The processes on the machine now.
    [[nodiscard]] static int machineProcesses();

private:
    QProcess m_root;
    int m_before = 0; // the machine's processes without the tree
    bool m_ready = false;
};

// The helper reading what a sampler must read at every pace (see helper/BenchHelper.cpp), as a
// process of its own so that it is measured as the app is.
class RawFloor {
public:
    explicit RawFloor(int paceSeconds);
    ~RawFloor();

    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Processes born and ended at a steady pace for the length of a benchmark (see helper/BenchHelper.cpp):
// what makes a machine busy for a sampler is less its count of processes than their coming and going.
// None at 0.
class Churn {
public:
    explicit Churn(int perSecond);
    ~Churn();

private:
    QProcess m_process;
};
