#pragma once

#include "Design/LazyRows.h"
#include "System/CleanCategory.h"

#include <memory>
#include <vector>

class DiskStore;
class FileRow;

// The review's rows, one per item, with a hairline between two. A category can hold tens of
// thousands of files: the rows are made only as they come near the scroll area's view.
class FileList final : public LazyRows {
    Q_OBJECT

public:
    // The category is shared with the page that shows it: rows made later read the same items.
    FileList(DiskStore& store, std::shared_ptr<const CleanCategory> category, bool enabled, QWidget* parent = nullptr);

    // The rows made so far, in the items' order.
    [[nodiscard]] QList<FileRow*> rows() const;
    void setRowsEnabled(bool enabled);

private:
    DiskStore& m_store;
    std::shared_ptr<const CleanCategory> m_category;
    const std::vector<CleanItem>& m_items;
    bool m_enabled;
};
