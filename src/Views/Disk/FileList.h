#pragma once

#include "System/CleanCategory.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class DiskStore;
class FileRow;
class QScrollBar;

// The review's rows, one per item, with a hairline between two. A category can hold tens of
// thousands of files: the list takes the height of all of them at once but makes a row only when
// it comes near the scroll area's view, so opening a big category costs what a screenful costs.
class FileList final : public QWidget {
    Q_OBJECT

public:
    // The category is shared with the page that shows it: rows made later read the same items.
    FileList(DiskStore& store, std::shared_ptr<const CleanCategory> category, bool enabled, QWidget* parent = nullptr);

    // The rows made so far, in the items' order.
    [[nodiscard]] QList<FileRow*> rows() const;
    void setRowsEnabled(bool enabled);
    [[nodiscard]] int rowHeight() const { return m_rowHeight; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followScrollArea();
    void makeVisibleRows();
    [[nodiscard]] QRect visibleArea() const;
    FileRow* makeRow(size_t index);

    DiskStore& m_store;
    std::shared_ptr<const CleanCategory> m_category;
    const std::vector<CleanItem>& m_items;
    bool m_enabled;
    int m_rowHeight = 0;
    std::vector<FileRow*> m_rows; // null until the row is made
    QPointer<QWidget> m_viewport;
};
