#pragma once

#include "Design/CheckBox.h"
#include "Design/Pressable.h"
#include "System/CleanCategory.h"

class DiskStore;
class PillButton;
class QLabel;
class Router;
class SoftShadow;

// One cleanable category on the disk screen: a click selects or deselects the whole category, the
// chevron opens its file review, a refused folder shows a lock and "Autoriser" instead. Laid out on
// one line when the tile is wide, stacked otherwise. Keeps nothing: it follows the store.
class CategoryTile final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal radius = 24;

    CategoryTile(DiskStore& store, Router& router, const CleanCategory& category, bool inlineLayout,
                 QWidget* parent = nullptr);

    [[nodiscard]] const CleanCategory& category() const { return m_category; }
    [[nodiscard]] bool isInline() const { return m_inline; }
    [[nodiscard]] bool isRefused() const { return m_category.accessDenied; }
    [[nodiscard]] CheckBox::State checkState() const;
    [[nodiscard]] QString noteText() const;
    [[nodiscard]] QString sizeText() const;
    [[nodiscard]] QWidget* corner() const { return m_corner; }
    [[nodiscard]] QColor fill() const;

    // The pure rules of a tile.
    [[nodiscard]] static CheckBox::State checkState(size_t selected, size_t count);
    [[nodiscard]] static QString note(const CleanCategory& category, size_t selected, int64_t selectedSize);
    [[nodiscard]] static QString accessibilityValue(CheckBox::State state);

    // Follows the store's selection.
    void refresh();

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutInline(QWidget* mark, QLabel* title, QWidget* review);
    void layOutStacked(QWidget* mark, QLabel* title, QWidget* review);
    void addCorner();
    void placeCorner();

    DiskStore& m_store;
    Router& m_router;
    CleanCategory m_category;
    bool m_inline;
    CheckBox* m_check = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_size = nullptr;
    QWidget* m_corner = nullptr;
    SoftShadow* m_shadow = nullptr;
};
