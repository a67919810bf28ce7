#pragma once

class UserFiles;

// Whether the app may read the user's protected files, told by opening one that only such an app
// can read; and the settings pane where the user grants it. Holds no state: any thread.
class FullDiskAccess {
public:
    explicit FullDiskAccess(UserFiles& files) : m_files(files) {}

    // Only the first probe that exists is tried; none existing reads as not granted.
    [[nodiscard]] bool isGranted() const;
    void openSettings();

private:
    UserFiles& m_files;
};
