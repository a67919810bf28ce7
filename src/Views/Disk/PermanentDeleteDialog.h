#pragma once

#include "Stores/DiskStore.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class PillButton;
class QVBoxLayout;
class Router;

// The confirmation card before files are deleted for good: what will go, a statement the user must
// tick, then the run and the cleaning screen. Follows the store while it is open.
class PermanentDeleteDialog final : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QString title;
        QString detail;
        int64_t size = 0;
        bool operator==(const Row&) const = default;
    };

    static constexpr int cardWidth = 440;

    PermanentDeleteDialog(DiskStore& store, Router& router, QWidget* parent = nullptr);

    [[nodiscard]] bool isConfirmed() const { return m_confirmed; }
    [[nodiscard]] QAbstractButton* statement() const { return m_statement; }
    [[nodiscard]] PillButton* deleteButton() const { return m_delete; }
    [[nodiscard]] PillButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] std::vector<Row> shownRows() const { return m_rows; }

    [[nodiscard]] static QString title(const std::vector<DiskStore::Permanent>& groups);
    [[nodiscard]] static std::vector<Row> rows(const std::vector<DiskStore::Permanent>& groups);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void confirm();

    DiskStore& m_store;
    Router& m_router;
    bool m_confirmed = false;
    std::vector<Row> m_rows;
    class QLabel* m_title = nullptr;
    QVBoxLayout* m_summary = nullptr;
    QAbstractButton* m_statement = nullptr;
    PillButton* m_delete = nullptr;
    PillButton* m_cancel = nullptr;
};
