#pragma once

// The dialogs drawn over the main window.
enum class Modal {
    addProtectedApp,        // settings: add apps to the protected list
    confirmPermanentDelete, // disk cleaning: before deleting files for good
    uninstall,              // the uninstaller's dialog
};
