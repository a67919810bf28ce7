#pragma once

#include "Stores/DiskStore.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class FileList;
class FileRow;
class PillButton;
class QLabel;
class QLayout;
class QVBoxLayout;
class Router;
class ToastCenter;
class Toast;

// The review of one cleaning category file by file: its header, a row per item with a check box,
// and an action bar that removes the selection the way the category asks (a run, the Trash here
// with "Restaurer", or a confirmation first). Keeps nothing but its busy flag: the selection is
// the store's.
class DiskCategoryView final : public QWidget {
    Q_OBJECT

public:
    enum class Appearance { waiting, empty, review };

    DiskCategoryView(DiskStore& store, Router& router, ToastCenter& toasts, QWidget* parent = nullptr);

    [[nodiscard]] Appearance appearance() const { return m_appearance; }
    [[nodiscard]] bool isWorking() const { return m_working; }
    [[nodiscard]] QWidget* backButton() const { return m_back; }
    [[nodiscard]] QWidget* selectAllButton() const { return m_selectAll; }
    [[nodiscard]] PillButton* actionButton() const { return m_action; }
    [[nodiscard]] QString selectionLine() const;
    // The rows made so far: a row is made when it comes near the view.
    [[nodiscard]] QList<FileRow*> rows() const;

    // The pure rules of the page.
    [[nodiscard]] static std::pair<QString, QString> titleParts(const QString& title);
    [[nodiscard]] static QString selectionText(int64_t size, int count);
    [[nodiscard]] static QString removalNote(CleanCategory::Removal removal);
    [[nodiscard]] static QString actionLabel(CleanCategory::Removal removal, bool working);
    [[nodiscard]] static Toast trashedToast(const DiskStore::TrashResult& result);
    [[nodiscard]] static Toast restoredToast(bool restored, int count);

private:
    void rebuild();
    // The files with their select-all pill, and the bar that acts on the selection.
    [[nodiscard]] QLayout* fileSection(QWidget* page);
    [[nodiscard]] QWidget* actionBar(const CleanCategory& shown, QWidget* page);
    void refreshSelection();
    void act();
    void clear();
    [[nodiscard]] const CleanCategory* category() const;

    DiskStore& m_store;
    Router& m_router;
    ToastCenter& m_toasts;
    bool m_working = false;
    Appearance m_appearance = Appearance::waiting;
    std::shared_ptr<const CleanCategory> m_shown; // what the page was last built from, shared with its rows

    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr; // the page as last built
    QWidget* m_back = nullptr;
    QWidget* m_selectAll = nullptr;
    PillButton* m_action = nullptr;
    QLabel* m_selectionLabel = nullptr;
    FileList* m_list = nullptr;
};
