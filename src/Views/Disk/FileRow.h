#pragma once

#include "System/CleanItem.h"

#include <QWidget>

class CheckBox;
class DiskStore;
class Pressable;

// One item of the category review: its check box, app icon or type badge, name with a warning
// chip, detail, size and a button that shows it in the file manager. A click anywhere but on the
// reveal button selects or deselects the item, unless the row is disabled.
class FileRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal sizeColumn = 78;

    FileRow(DiskStore& store, CleanItem item, QString symbol, bool enabled, QWidget* parent = nullptr);

    [[nodiscard]] const CleanItem& item() const { return m_item; }
    void setRowEnabled(bool enabled);
    [[nodiscard]] bool isRowEnabled() const { return m_enabled; }
    [[nodiscard]] bool isChecked() const;
    [[nodiscard]] QRect revealButtonGeometry() const;
    [[nodiscard]] QRect checkBoxGeometry() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    DiskStore& m_store;
    CleanItem m_item;
    bool m_enabled;
    CheckBox* m_check = nullptr;
    Pressable* m_reveal = nullptr;
};
